// pennaro-import: the window's import run from the command line, for large batches and
// scheduled jobs. It connects, finds the Joomla site, catalogues DIRECTORY as Open does and
// inserts one article per file with the given section (1.5 only), category and author.
//
//   PENNARO_PASSWORD=... pennaro-import --server HOST[:PORT] --database DB --user USER
//       [--section ID] --category ID --author ID [--prefix P] [--state 0|1] [--access N]
//       [--language L] [--dry-run] [--keep-going] [--fragment] [--linked-pictures-anywhere]
//       [--quiet] [--pictures-dir DIR --pictures-url URL] [--html web|classic]
//       [--heading-offset N] [--formatting ...] [--page-breaks ...] [--readmore ...] DIRECTORY
//
// The password is read from the environment only: on the command line it would show in every
// process list. Prints "FILE<TAB>ID" per article, then "Articles imported"; exit 0. An error
// that stops the run: the message on stderr, exit 1. With --keep-going, articles that failed:
// exit 2. Progress goes to stderr, and only to a terminal.
#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/JoomlaSite.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/WebHTMLOptions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <unistd.h>

#include <csignal>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pennaro;

// Goes to stdout for --help, and to stderr after the message of each EUsage that main catches.
// Adjacent literals are joined into one string, so a new line of text needs its own \n.
constexpr std::string_view kUsage =
    "usage: pennaro-import --server HOST[:PORT] --database DB --user USER\n"
    "                      [--section ID] --category ID --author ID [OPTIONS] DIRECTORY\n"
    "The password is taken from the environment variable PENNARO_PASSWORD (set it empty for an\n"
    "empty password), or PENNARO_DB_PASSWORD (as scripts/mariadb exports it) when that is unset.\n"
    "Every file below DIRECTORY becomes one article of the Joomla site in the database (1.5, or\n"
    "3.10 to 6.x); SECTION (1.5 only: later sites have none), CATEGORY and AUTHOR are ids of\n"
    "rows of its sections, categories (from 1.6 on: of articles, not trashed) and users (from\n"
    "1.6 on: not blocked).\n"
    "Options:\n"
    "  --prefix P    the table prefix of the site (e.g. jos_), needed when the database holds\n"
    "                several\n"
    "  --state 0|1   1 (the default) publishes the articles, 0 imports them unpublished\n"
    "  --access N    Joomla 1.6 and later: the view level of the articles (default 1, Public)\n"
    "  --language L  Joomla 1.6 and later: their language tag, e.g. en-GB (default *, all)\n"
    "  --dry-run     convert every article and print FILE, title, alias and intro-text bytes,\n"
    "                tab-separated; nothing is written to the database\n"
    "  --keep-going  an article that cannot be saved or inserted is reported and skipped;\n"
    "                exit status 2 when any was\n"
    "  --fragment    store only the body part of the HTML (no html, head or body tags)\n"
    "  --quiet       no progress on stderr (shown only when stderr is a terminal)\n"
    "  --skip-existing\n"
    "                an article whose alias the category already has is skipped and counted,\n"
    "                so that running again over the same folder inserts nothing twice\n"
    "  --linked-pictures-anywhere\n"
    "                follow the pictures RTF articles link to outside their folder tree too\n"
    "                (for articles from trusted authors only)\n"    "  --pictures-dir DIR --pictures-url URL\n"
    "                (both or neither) write the pictures into DIR, made when missing, and\n"
    "                name them URL/N.jpg in the articles; without them the pictures stay in\n"
    "                the run's temporary folder and the articles name them N.jpg\n"
    "  --html web|classic\n"
    "                web: clean HTML5 that takes the site's look; classic: the presentational\n"
    "                HTML of font tags (the default for a Joomla 1.5 site)\n"
    "  --heading-offset N (0-5, default 1), --formatting structure|colours|all (colours),\n"
    "  --page-breaks joomla|none (joomla), --readmore first-page-break|paragraphs:N|none (none)\n"
    "                how web HTML is written; after a read-more split the rest is the full text\n"
    "  --help        this text\n"
    "  --version     the program's version\n"
    "Files no reader takes (pictures, Thumbs.db, ...) are skipped and counted. SIGINT, SIGTERM\n"
    "and SIGHUP stop the run between articles (the articles before stay; a second one ends it\n"
    "at once).\n"
    "Exit status: 0 done, 1 stopped by an error, 2 some articles failed (--keep-going),\n"
    "128 + N stopped by signal N.\n";

// An error in the arguments as opposed to one of the run. Both ParseArguments and Run throw it,
// since some rules can be checked only once the site is known. It derives from runtime_error, so a
// handler for it has to stand before one for std::exception, or the usage text would not be
// printed.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ties an option to the unprefixed table its id belongs to. Table serves the message of ParseId
// and, through site.TableName, the messages in Run.
struct TLookupOption {
  const char* Option;
  const char* Table;
};
// The order counts: Run fills ids from this table and then uses ids[0] as section, ids[1] as
// category and ids[2] as author. Its arrays statements and offered are indexed the same way, so a
// change here has to be made there too.
constexpr TLookupOption kLookups[] = {
    {"--section", "sections"}, {"--category", "categories"}, {"--author", "users"}};
// All three are required; ParseArguments names the first one that is absent.
constexpr const char* kTextOptions[] = {"--server", "--database", "--user"};
// The table prefix of the site, needed when the database holds several.
constexpr const char* kPrefixOption = "--prefix";

// ---- what the articles are given beside the ids; --access and --language only from 1.6 on
constexpr const char* kSiteOptions[] = {"--state", "--access", "--language"};

// Tells only that the name is accepted. The value is judged later by SetSiteOptions, because which
// values apply depends on the site found in the database.
bool IsSiteOption(const std::string& name) {
  for (const char* o : kSiteOptions)
    if (name == o) return true;
  return false;
}

// The options' values into fields, checked for the site; bad values raise EUsage.
void SetSiteOptions(const std::map<std::string, std::string>& values, const TJoomlaSite& site, TImportFields& fields) {
  const auto given = [&values](const char* o) { return values.count(o) != 0; };
  // Without --state the field keeps what Run put into it when it built fields; the same holds for
  // the other two options below.
  if (given("--state")) {
    const std::string& state = values.at("--state");
    if (state != "0" && state != "1") throw EUsage("--state must be 0 or 1, not '" + state + "'");
    fields.State = QString::fromStdString(state);
  }
  if (site.Classic()) {
    // On a 1.5 site these options are refused rather than ignored, so that a job does not run with
    // a setting that has no effect.
    for (const char* o : {"--access", "--language"})
      if (given(o)) throw EUsage(std::string(o) + " applies to Joomla 1.6 and later; this is a " + site.Description().toStdString());
    return;
  }
  if (given("--access")) {
    const std::string& access = values.at("--access");
    // At most nine digits means at most 999999999, which fits unsigned long even where that has 32
    // bits, so std::stoul below cannot overflow. An empty text or one such as 12a or -1 makes
    // digits false, and the || then keeps stoul from being called on it.
    bool digits = !access.empty() && access.size() <= 9;
    for (char c : access) digits = digits && c >= '0' && c <= '9';
    if (!digits || std::stoul(access) == 0)
      throw EUsage("--access must be the id of a view level (1 Public, 2 Registered, 3 Special, ...), not '" + access + "'");
    fields.Access = std::stoul(access);
  }
  if (given("--language")) {
    // Accepts * alone or two to three small letters, a hyphen and two capitals: en-GB passes, en
    // and en-gb do not. This checks the form only; Run asks the database whether the site has the
    // language.
    static const QRegularExpression tag(QStringLiteral("^(\\*|[a-z]{2,3}-[A-Z]{2})$"));
    const QString language = QString::fromStdString(values.at("--language"));
    if (!tag.match(language).hasMatch())
      throw EUsage("--language must be a language tag such as en-GB, or * for all, not '" + values.at("--language") + "'");
    fields.Language = language;
  }
}
// ----

// ---- the run's switches
struct TSwitches {
  bool DryRun = false;
  bool KeepGoing = false;
  bool Fragment = false;
  bool LinkedPicturesAnywhere = false;
  bool Quiet = false;
  bool SkipExisting = false;
};
// Maps a switch to the bool it turns on. ParseArguments sets the field through the member pointer,
// so a new switch needs a field in TSwitches and a row in kSwitches, and no change to the parser.
struct TSwitchOption {
  const char* Option;
  bool TSwitches::*Member;
};
constexpr TSwitchOption kSwitches[] = {{"--dry-run", &TSwitches::DryRun},
                                       {"--keep-going", &TSwitches::KeepGoing},
                                       {"--fragment", &TSwitches::Fragment},
                                       {"--linked-pictures-anywhere", &TSwitches::LinkedPicturesAnywhere},
                                       {"--quiet", &TSwitches::Quiet},
                                       {"--skip-existing", &TSwitches::SkipExisting}};
// ----

// ---- where the pictures go: both options or neither
constexpr const char* kPictureOptions[] = {"--pictures-dir", "--pictures-url"};

// Called while the arguments are parsed, before anything connects. An empty value has to be
// refused here because the parser lets it through: --pictures-dir= stores an empty string under
// the option.
void CheckPictureOptions(const std::map<std::string, std::string>& values) {
  const bool dir = values.count(kPictureOptions[0]) != 0;
  const bool url = values.count(kPictureOptions[1]) != 0;
  if (dir != url) throw EUsage("--pictures-dir and --pictures-url go together");
  for (const char* o : kPictureOptions)
    if (values.count(o) != 0 && values.at(o).empty()) throw EUsage(std::string(o) + " needs a value");
}

void SetPictureOptions(const std::map<std::string, std::string>& values, TImportOptions& options) {
  // Looking at the first option is enough, because CheckPictureOptions has already refused one
  // without the other; without that check the at() for the URL could throw.
  if (values.count(kPictureOptions[0]) == 0) return;
  options.PicturesDir = values.at(kPictureOptions[0]);
  options.PicturesURL = values.at(kPictureOptions[1]);
}
// ----

struct TArguments {
  // The keys are full names with their dashes, such as --server. An option appears once at most,
  // as the parser refuses a second one.
  std::map<std::string, std::string> Values;  // by option
  std::string Directory;                      // native bytes, as given
  TSwitches Switches;
  // When Help or Version is set, parsing stopped there and the other members may be incomplete.
  // They have to be looked at before the arguments are handed to Run.
  bool Help = false;
  bool Version = false;
};

// Covers the options that take a value; switches are matched before this is asked. A switch
// written with a value, such as --dry-run=1, matches neither way and is reported as an unknown
// option.
bool IsKnownOption(const std::string& name) {
  for (const char* o : kTextOptions)
    if (name == o) return true;
  for (const TLookupOption& l : kLookups)
    if (name == l.Option) return true;
  for (const char* o : kPictureOptions)
    if (name == o) return true;
  return name == kPrefixOption || name == "--html" || IsWebHTMLOption(name) || IsSiteOption(name);
}

// --html and the web HTML options into options.
void SetHTMLOptions(const std::map<std::string, std::string>& values, TImportOptions& options) {
  // Read before the loop below, so the order on the command line does not matter: --heading-offset
  // 2 --html classic is refused just like the reverse. Without --html, WebHTML keeps the value
  // TImportOptions starts with.
  if (const auto html = values.find("--html"); html != values.end()) {
    if (html->second != "web" && html->second != "classic")
      throw EUsage("--html takes web or classic, not '" + html->second + "'");
    options.WebHTML = html->second == "web";
  }
  for (const auto& [name, value] : values) {
    if (!IsWebHTMLOption(name)) continue;
    if (options.WebHTML == false) throw EUsage(name + " is an option of web HTML, not of --html classic");
    // The result is the text of the problem, or empty when the value was taken. The caller turns
    // it into an EUsage, which brings the usage text with it.
    const std::string problem = ApplyWebHTMLOption(options.Web, name, value);
    if (!problem.empty()) throw EUsage(problem);
  }
}

// Compares the whole argument and returns a pointer into the constant table, which stays valid for
// the life of the program, or nullptr when the argument is no switch.
const TSwitchOption* FindSwitch(const std::string& name) {
  for (const TSwitchOption& sw : kSwitches)
    if (name == sw.Option) return &sw;
  return nullptr;
}

// Walks the arguments once, sorting them into switches, options with values and positional ones,
// and then checks what is required. Everything that can be judged without the database is refused
// here, so a mistyped job fails before it connects.
TArguments ParseArguments(int argc, char** argv) {
  TArguments args;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone - and an empty argument count as positional, and so does everything after --, which
    // allows a DIRECTORY whose name starts with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so help needs none of the required options. Arguments are taken from left
    // to right, though: an unknown option standing before --help still raises its error.
    if (arg == "--help" || arg == "-h") {
      args.Help = true;
      return args;
    }
    if (arg == "--version") {
      args.Version = true;
      return args;
    }
    // Switches are tried before the search for = and before the check for duplicates, so giving
    // one twice does no harm.
    if (const TSwitchOption* sw = FindSwitch(arg)) {
      args.Switches.*(sw->Member) = true;
      continue;
    }
    // When there is no =, eq is npos and substr gives the whole argument as the name. Only the
    // first = splits: --database=a=b gives the value a=b.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    // Tested ahead of the known options to give the reason instead of a plain unknown option. The
    // name is already cut at =, so --password=... ends here too, and the message does not repeat
    // the value.
    if (name == "--password" || name == "-p")
      throw EUsage("the password is not taken from the command line (it would show in process lists): "
                   "set PENNARO_PASSWORD instead");
    if (!IsKnownOption(name)) throw EUsage("unknown option " + name);
    if (args.Values.count(name) != 0) throw EUsage(name + " is given twice");
    if (eq != std::string::npos) {
      args.Values[name] = arg.substr(eq + 1);
    } else {
      if (i + 1 >= argc) throw EUsage(name + " needs a value");
      // The next argument is the value whatever it looks like, even with a leading dash, and ++i
      // keeps the loop from reading it again as an argument of its own.
      args.Values[name] = argv[++i];
    }
  }
  for (const char* o : kTextOptions)
    if (args.Values.count(o) == 0) throw EUsage(std::string("missing ") + o);
  for (const TLookupOption& l : kLookups)  // the section is checked against the site
    if (args.Values.count(l.Option) == 0 && std::string_view(l.Option) != "--section")
      throw EUsage(std::string("missing ") + l.Option);
  CheckPictureOptions(args.Values);
  // Filled only to have the values checked and then dropped; Run applies the same options again to
  // the ones it imports with.
  TImportOptions checked;
  SetHTMLOptions(args.Values, checked);  // refuses a bad value before anything connects
  if (positional.empty()) throw EUsage("missing DIRECTORY");
  if (positional.size() > 1) throw EUsage("one DIRECTORY only, got also " + positional[1]);
  args.Directory = positional[0];
  return args;
}

// An id as the lookup columns hold it: int unsigned, decimal digits only.
qulonglong ParseId(const TLookupOption& lookup, const std::string& text) {
  // Ten digits at most keep std::stoull far from overflow, and the comparison below sets the exact
  // limit: 4294967295 passes, 4294967296 does not. A sign, a space or an empty text makes digits
  // false. Zero passes here and is left to the row lookup in Run.
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  const qulonglong id = digits ? std::stoull(text) : 0;
  if (!digits || id > 4294967295ULL)
    throw EUsage(std::string(lookup.Option) + " must be the id of a row of the site's " + lookup.Table + " table, not '" + text + "'");
  return id;
}

// Decodes bytes from the command line by the encoding of the locale, where fromStdString, used for
// the site options, expects UTF-8.
QString Text(const std::string& bytes) { return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// Articles done of total, the rate and the time left, rewritten in place on a terminal.
class TTerminalProgress {
 public:
  // The time starts here and not at the first Show, so create the object just before the work it
  // measures. When it is not enabled, shown_ stays false and Clear writes nothing either.
  explicit TTerminalProgress(bool enabled) : enabled_(enabled), start_(Clock::now()) {}

  void Show(std::size_t done, std::size_t total) {
    if (!enabled_) return;
    const auto now = Clock::now();
    // Redraws at most five times a second, so that quick articles do not flood the terminal. The
    // first call, the first one after Clear and the one with done equal to total get through
    // regardless.
    if (shown_ && done != total && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The average since the start, not the current speed. With nothing done yet it is 0, and the
    // branch below then leaves out the estimate instead of dividing by zero.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = std::to_string(done) + " of " + std::to_string(total) + " articles";
    char tail[96];
    if (rate > 0) {
      // Rounded to whole seconds. With 50 of 500 done after 10 seconds the rate is 5, the 450 left
      // take 90 seconds and the line ends in 1:30 left. The counts are unsigned, so done must not
      // exceed total.
      const auto left = static_cast<long long>(static_cast<double>(total - done) / rate + 0.5);
      std::snprintf(tail, sizeof tail, ", %.1f articles/s, %lld:%02lld left", rate, left / 60, left % 60);
    } else {
      std::snprintf(tail, sizeof tail, "%s", "");
    }
    // The carriage return goes back to the start of the line and the escape sequence erases to its
    // end, so that nothing remains of a longer line before. No newline is written, hence the
    // flush.
    std::cerr << '\r' << line << tail << "\x1b[K" << std::flush;
  }

  // Takes the line away before anything else goes to stderr.
  void Clear() {
    // Keeps the escape sequence out of a stderr that never had a progress line, such as a log
    // file. Resetting shown_ below makes the next Show draw without waiting.
    if (!shown_) return;
    std::cerr << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  // last_ is read only while shown_ is true, and by then Show has set it.
  Clock::time_point start_, last_;
};

// The signal that asked the run to stop; the run looks between articles.
volatile std::sig_atomic_t gStopSignal = 0;

// Stores the number and nothing else, since very little may be done inside a signal handler. The C
// linkage matches what sigaction expects; OnArticle in Run reads the value.
extern "C" void OnStopSignal(int signo) { gStopSignal = signo; }

// SIGINT, SIGTERM and SIGHUP stop the run between articles, so that it ends as a run does
// (commit, temporary folder); the handler goes after one signal, so a second ends the tool at once.
void StopBetweenArticlesOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes interrupted system calls where the system supports it, so a signal in the
  // middle of an article does not make a read or write fail with EINTR. SA_RESETHAND puts back the
  // default action of a signal once it has been delivered.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

std::string SignalName(int signo) {
  switch (signo) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signo);
  }
}

// Goes from cheap checks to costly ones: ids, directory and password, then the connection and the
// site, then each id against its table, then the folder, and only then the import. Anything wrong
// before Execute is thrown, so no article has been inserted by then. Returns the exit status;
// exceptions are left to main, which exits with 1.
int Run(const TArguments& args) {
  const TSwitches& sw = args.Switches;
  std::vector<std::optional<qulonglong>> ids;
  // Only the section can come out as nullopt here, since ParseArguments insists on the other two.
  // That is why ids[1] and ids[2] are dereferenced below without a test.
  for (const TLookupOption& l : kLookups)
    ids.push_back(args.Values.count(l.Option) != 0 ? std::optional(ParseId(l, args.Values.at(l.Option))) : std::nullopt);
  std::error_code ec;
  // With the error_code overload a path that is missing or cannot be examined gives false instead
  // of a filesystem_error, so these cases share one message.
  if (!std::filesystem::is_directory(args.Directory, ec))
    throw std::runtime_error("not a directory: " + args.Directory);
  // An unset variable is a forgotten one; an empty password must be set empty on purpose. The
  // variable scripts/mariadb exports serves when the tool's own is unset.
  const char* password = std::getenv("PENNARO_PASSWORD");
  if (password == nullptr) password = std::getenv("PENNARO_DB_PASSWORD");
  if (password == nullptr)
    throw std::runtime_error("PENNARO_PASSWORD is not set: set it to the password of the database user "
                             "(PENNARO_PASSWORD= for an empty password)");

  TDatabaseConnection connection;
  connection.SetServer(Text(args.Values.at("--server")));
  connection.SetDatabase(Text(args.Values.at("--database")));
  connection.SetUserName(Text(args.Values.at("--user")));
  connection.SetPassword(QString::fromLocal8Bit(password));
  connection.Connect();
  if (!connection.Connected()) throw std::runtime_error("Error connecting");

  // No --prefix and an empty one are different things: nullopt says that none was given, while
  // --prefix= passes an empty string on as the choice.
  std::optional<QString> prefix;
  if (args.Values.count(kPrefixOption) != 0) prefix = Text(args.Values.at(kPrefixOption));
  const TJoomlaSite site =
      ChooseJoomlaSite(FindJoomlaSites(connection.Handle()), prefix, connection.Database());

  // These two checks wait until here because the version of the site is known only after
  // connecting. From then on ids[0] is set exactly when the site is a 1.5 one.
  if (site.Classic() && !ids[0]) throw EUsage("missing --section (a Joomla 1.5 site files articles in sections)");
  if (!site.Classic() && ids[0])
    throw EUsage("--section: the " + site.Description().toStdString() + " has no sections; give only --category");
  // On later sites the section is a null QVariant. The values here are the defaults, so
  // SetSiteOptions has to come after them to replace those that were given.
  TImportFields fields{QStringLiteral("1"), ids[0] ? QVariant(*ids[0]) : QVariant(), QStringLiteral("0"),
                       QVariant(*ids[1]), QVariant(*ids[2])};
  fields.SectionApplies = site.Classic();
  SetSiteOptions(args.Values, site, fields);

  // The window's boxes offer only these rows; nothing is inserted for an id that is not one.
  const QString statements[] = {site.SectionsStatement(), site.CategoriesStatement(), site.UsersStatement()};
  // Explains in the message why an id that exists may still be refused. These notes are left out
  // for a 1.5 site, and the section entry is empty because a section id gets this far only there.
  const char* const offered[] = {"", " (content categories that are not trashed)", " (users who are not blocked)"};
  for (std::size_t i = 0; i < std::size(kLookups); ++i)
    if (ids[i] && !LookupOffers(connection.Handle(), statements[i], *ids[i]))
      throw std::runtime_error(std::string(kLookups[i].Option) + " " + std::to_string(*ids[i]) + ": " +
                               site.TableName(kLookups[i].Table).toStdString() + " has no row with this id" +
                               (site.Classic() ? "" : offered[i]));
  // An access level or a language the site does not have would hide the articles from every visitor.
  if (!site.Classic() && args.Values.count("--access") != 0 &&
      !LookupOffers(connection.Handle(), site.ViewLevelsStatement(), fields.Access))
    throw std::runtime_error("--access " + std::to_string(fields.Access) + ": " +
                             site.TableName("viewlevels").toStdString() + " has no view level with this id");
  // The tag * stands for all languages and needs no row of its own, so it skips the lookup.
  if (!site.Classic() && fields.Language != QLatin1String("*") &&
      !ContentLanguagePublished(connection.Handle(), site, fields.Language))
    throw std::runtime_error("--language " + fields.Language.toStdString() + ": " +
                             site.TableName("languages").toStdString() + " has no published content language with this tag");
  // A 1.5 article lands in its category's section: another section would hide it from both.
  if (site.Classic()) {
    const QString section = CategorySection(connection.Handle(), site, *ids[1]);
    // Compared as text, because CategorySection returns a string. If category 7 lies in section 3,
    // --section 3 passes and --section 4 stops the run.
    if (section != QString::number(*ids[0]))
      throw std::runtime_error("--category " + std::to_string(*ids[1]) + " belongs to section " + section.toStdString() +
                               " (" + site.TableName("categories").toStdString() + ".section), not to --section " +
                               std::to_string(*ids[0]));
  }

  TArticleCatalogue catalogue;
  catalogue.CreateDataSet();
  std::optional<std::string> scanError;
  // The callback keeps the first message only, as that is the one reported; the decision to stop
  // is made after the listing has returned.
  CatalogueDirectory(args.Directory, catalogue, [&scanError](const std::string& message) {
    if (!scanError) scanError = message;
  });
  // A partly listed folder is not imported: the job is run again once it can be read whole.
  if (scanError) throw std::runtime_error("cannot list " + args.Directory + ": " + *scanError);

  // Declared before docView, which is built from it, so that it is destroyed after it.
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView docView(*style);
  // A dry run keeps nothing, pictures included.
  TImportTempDirectory tempDirectory(sw.DryRun ? TImportTempDirectory::TCleanup::RemoveEverything
                                               : TImportTempDirectory::TCleanup::KeepPictures);
  TImportOptions options;
  options.DryRun = sw.DryRun;
  options.KeepGoing = sw.KeepGoing;
  options.Fragment = sw.Fragment;
  options.LinkedPicturesAnywhere = sw.LinkedPicturesAnywhere;
  options.Site = site;
  options.SkipExisting = sw.SkipExisting;
  // Both calls repeat work on values ParseArguments has already checked, this time on the options
  // the run uses.
  SetPictureOptions(args.Values, options);
  SetHTMLOptions(args.Values, options);

  // A scheduled job with stderr going to a file or pipe gets the messages without progress lines
  // or escape sequences.
  TTerminalProgress progress(!sw.Quiet && ::isatty(STDERR_FILENO) == 1);
  // Messages during and after the import go to stderr through this, so that none is appended to a
  // half-drawn progress line. The next Show draws the line again below the message.
  const auto report = [&progress](const std::string& text) {
    progress.Clear();
    std::cerr << "pennaro-import: " << text << '\n' << std::flush;
  };
  // The callbacks hold references to progress, report and beforeArticleLine, which are locals of
  // Run and so outlive the Execute call that uses them.
  TImportEvents events;
  events.OnArticle = [&progress](std::size_t done, std::size_t total, const TArticleFile&) {
    // Returning false asks the run to stop. A signal that arrives while an article is being worked
    // on is therefore noticed when the next one is due.
    if (gStopSignal != 0) return false;  // between articles
    progress.Show(done, total);
    return true;
  };
  // A dry run names each file that has no reader; a real run gives only the summary line after the
  // import.
  if (sw.DryRun)
    events.OnNoReader = [&report](const TArticleFile& file) { report("skipped " + file.FILENAME + ": no article reader"); };
  events.OnSkippedExisting = [&report](const TArticleFile& file) {
    report("skipped " + file.FILENAME + ": the category has the alias " + file.ALIAS.toStdString() + " already");
  };
  // On one terminal the article lines would run into the progress line: it goes first.
  const bool sharedTerminal = ::isatty(STDOUT_FILENO) == 1;
  const auto beforeArticleLine = [&progress, sharedTerminal] {
    if (sharedTerminal) progress.Clear();
  };
  events.OnImported = [&beforeArticleLine](const TArticleFile& file, const QVariant& id) {
    beforeArticleLine();
    // Flushed line by line, so that a log or a pipe shows each article as soon as it is in, even
    // if the process is ended later.
    std::cout << file.FILENAME << '\t' << id.toString().toStdString() << '\n' << std::flush;
  };
  events.OnDryRun = [&beforeArticleLine](const TArticleFile& file, const TDryRunArticle& article) {
    beforeArticleLine();
    std::cout << file.FILENAME << '\t' << article.Title.toStdString() << '\t' << article.Alias.toStdString() << '\t'
              << article.IntroTextSize << '\n' << std::flush;
  };
  events.OnFailed = [&report](const TArticleFile&, const QString& reason) { report(reason.toStdString()); };
  events.OnAliasRenumbered = [&report](const TArticleFile& file, const QString& alias, const QString& stored) {
    report(file.FILENAME + ": the alias \"" + alias.toStdString() + "\" is taken in the category; stored as \"" +
           stored.toStdString() + "\"");
  };
  events.OnUnreadable = [&report](const TArticleFile& file, const QString& reason) {
    report("warning: " + file.FILENAME + ": " + reason.toStdString() + "; imported with what could be read");
  };

  TImportResult result;
  try {
    result = TImportRun(connection, docView, tempDirectory, options).Execute(catalogue, fields, events);
  } catch (...) {
    // main prints the message of the exception and knows nothing of the progress line, so it has
    // to go first. The bare throw passes the exception on with its type unchanged.
    progress.Clear();
    throw;
  }
  progress.Show(result.Total, result.Total);
  progress.Clear();

  const std::string verb = sw.DryRun ? " converted" : " imported";
  if (result.NoReader > 0) report(result.SkippedLine().toStdString());
  if (result.SkippedExisting > 0)
    report(std::to_string(result.SkippedExisting) + " articles skipped: their alias is in the category already");
  // A stopped run is told on stderr and does not print the closing line on stdout. Articles
  // imported appears only for a real run that was not stopped and had no failures, so a script can
  // look for it.
  if (result.Cancelled) {
    report("stopped by " + SignalName(gStopSignal) + " between articles: " +
           std::to_string(result.Imported) + " of " + std::to_string(result.Total) + " articles" + verb +
           ", the rest not" + (sw.DryRun ? "" : " (run it again with --skip-existing for the rest)"));
  } else if (sw.DryRun)
    std::cout << "Dry run: " << result.Imported << " of " << result.Total << " articles converted; nothing was written"
              << std::endl;
  else if (result.Failed == 0)
    std::cout << "Articles imported" << std::endl;
  // With --keep-going the counts are given even when nothing failed; without it they appear only
  // when some file could not be read whole.
  if (sw.KeepGoing || result.Unreadable > 0)
    report(std::to_string(result.Imported) + " of " + std::to_string(result.Total) + " articles" + verb + ", " +
           std::to_string(result.Failed) + " failed, " + std::to_string(result.Unreadable) +
           (result.Unreadable == 1 ? " warning" : " warnings") + " (files with a problem, each named above)");
  if (result.PicturesWritten > 0 && !sw.DryRun)
    report(std::to_string(result.PicturesWritten) + " picture files written to " + result.PicturesFolder);
  if (result.TitlesMended > 0)
    report(std::to_string(result.TitlesMended) +
           " article titles had characters the table cannot store (outside the Basic Multilingual Plane); each was "
           "replaced by U+FFFD");
  // Follows the shell convention: SIGINT, number 2, gives 130 and SIGTERM, number 15, gives 143.
  // Being stopped takes precedence over failed articles, so 2 is returned only by a run that
  // reached its end.
  if (result.Cancelled) return 128 + gStopSignal;
  return result.Failed > 0 ? 2 : 0;
}

}  // namespace

// Parses the arguments before the Qt application exists, so help, version and mistakes in the
// arguments are dealt with without starting it.
int main(int argc, char** argv) {
  TArguments args;
  try {
    args = ParseArguments(argc, argv);
  } catch (const EUsage& e) {
    std::cerr << "pennaro-import: " << e.what() << '\n' << kUsage;
    return 1;
  }
  if (args.Help) {
    std::cout << kUsage;
    return 0;
  }
  if (args.Version) {
    std::cout << "pennaro-import " PENNARO_VERSION "\n";
    return 0;
  }
  QCoreApplication app(argc, argv);
  // Installed before Run, so a signal during the connection or the listing of the folder is
  // remembered and stops the run at the first article.
  StopBetweenArticlesOnSignals();
  try {
    return Run(args);
  } catch (const EUsage& e) {
    std::cerr << "pennaro-import: " << e.what() << '\n' << kUsage;
  } catch (const std::exception& e) {
    std::cerr << "pennaro-import: " << e.what() << '\n';
  }
  // Reached only after one of the handlers above has printed its message.
  return 1;
}
