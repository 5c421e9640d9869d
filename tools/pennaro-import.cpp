// pennaro-import: the window's import run from the command line, for large batches and
// scheduled jobs. It connects, catalogues DIRECTORY as Open does and inserts one article per
// file with the given section, category and author (state 1, mask 0).
//
//   PENNARO_PASSWORD=... pennaro-import --server HOST[:PORT] --database DB --user USER
//       --section ID --category ID --author ID DIRECTORY
//
// The password is read from the environment only: on the command line it would show in every
// process list. Prints "FILE<TAB>ID" per article, then "Articles imported"; exit 0. Any error:
// the message on stderr, exit 1.
#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <QCoreApplication>
#include <QString>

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

constexpr std::string_view kUsage =
    "usage: pennaro-import --server HOST[:PORT] --database DB --user USER\n"
    "                      --section ID --category ID --author ID DIRECTORY\n"
    "The password is taken from the environment variable PENNARO_PASSWORD.\n"
    "Every file below DIRECTORY becomes one article of jos_content; SECTION, CATEGORY and AUTHOR\n"
    "are ids of rows of jos_sections, jos_categories and jos_users.\n";

class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLookupOption {
  const char* Option;
  const char* Table;
};
constexpr TLookupOption kLookups[] = {
    {"--section", "jos_sections"}, {"--category", "jos_categories"}, {"--author", "jos_users"}};
constexpr const char* kTextOptions[] = {"--server", "--database", "--user"};

struct TArguments {
  std::map<std::string, std::string> Values;  // by option
  std::string Directory;                      // native bytes, as given
  bool Help = false;
};

bool IsKnownOption(const std::string& name) {
  for (const char* o : kTextOptions)
    if (name == o) return true;
  for (const TLookupOption& l : kLookups)
    if (name == l.Option) return true;
  return false;
}

TArguments ParseArguments(int argc, char** argv) {
  TArguments args;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      args.Help = true;
      return args;
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name == "--password" || name == "-p")
      throw EUsage("the password is not taken from the command line (it would show in process lists): "
                   "set PENNARO_PASSWORD instead");
    if (!IsKnownOption(name)) throw EUsage("unknown option " + name);
    if (args.Values.count(name) != 0) throw EUsage(name + " is given twice");
    if (eq != std::string::npos) {
      args.Values[name] = arg.substr(eq + 1);
    } else {
      if (i + 1 >= argc) throw EUsage(name + " needs a value");
      args.Values[name] = argv[++i];
    }
  }
  for (const char* o : kTextOptions)
    if (args.Values.count(o) == 0) throw EUsage(std::string("missing ") + o);
  for (const TLookupOption& l : kLookups)
    if (args.Values.count(l.Option) == 0) throw EUsage(std::string("missing ") + l.Option);
  if (positional.empty()) throw EUsage("missing DIRECTORY");
  if (positional.size() > 1) throw EUsage("one DIRECTORY only, got also " + positional[1]);
  args.Directory = positional[0];
  return args;
}

// An id as the lookup columns hold it: int unsigned, decimal digits only.
qulonglong ParseId(const TLookupOption& lookup, const std::string& text) {
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  const qulonglong id = digits ? std::stoull(text) : 0;
  if (!digits || id > 4294967295ULL)
    throw EUsage(std::string(lookup.Option) + " must be the id of a row of " + lookup.Table + ", not '" + text + "'");
  return id;
}

QString Text(const std::string& bytes) { return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())); }

int Run(const TArguments& args) {
  std::vector<qulonglong> ids;
  for (const TLookupOption& l : kLookups) ids.push_back(ParseId(l, args.Values.at(l.Option)));
  std::error_code ec;
  if (!std::filesystem::is_directory(args.Directory, ec))
    throw std::runtime_error("not a directory: " + args.Directory);

  TDatabaseConnection connection;
  connection.SetServer(Text(args.Values.at("--server")));
  connection.SetDatabase(Text(args.Values.at("--database")));
  connection.SetUserName(Text(args.Values.at("--user")));
  const char* password = std::getenv("PENNARO_PASSWORD");
  connection.SetPassword(password == nullptr ? QString() : QString::fromLocal8Bit(password));
  connection.Connect();
  if (!connection.Connected()) throw std::runtime_error("Error connecting");

  // The window's boxes offer only rows of their tables; nothing is inserted for an id that is not one.
  for (std::size_t i = 0; i < std::size(kLookups); ++i)
    if (!LookupIdExists(connection, QString::fromLatin1(kLookups[i].Table), ids[i]))
      throw std::runtime_error(std::string(kLookups[i].Option) + " " + std::to_string(ids[i]) + ": " +
                               kLookups[i].Table + " has no row with this id");

  TArticleCatalogue catalogue;
  catalogue.CreateDataSet();
  std::optional<std::string> scanError;
  CatalogueDirectory(args.Directory, catalogue, [&scanError](const std::string& message) {
    if (!scanError) scanError = message;
  });
  // A partly listed folder is not imported: the job is run again once it can be read whole.
  if (scanError) throw std::runtime_error("cannot list " + args.Directory + ": " + *scanError);

  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView docView(*style);
  TImportTempDirectory tempDirectory;
  const TImportFields fields{QStringLiteral("1"), QVariant(ids[0]), QStringLiteral("0"), QVariant(ids[1]),
                             QVariant(ids[2])};
  TImportRun(connection, docView, tempDirectory)
      .Execute(catalogue, fields, [](const TArticleFile& file, const QVariant& id) {
        std::cout << file.FILENAME << '\t' << id.toString().toStdString() << '\n' << std::flush;
      });
  std::cout << "Articles imported" << std::endl;
  return 0;
}

}  // namespace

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
  QCoreApplication app(argc, argv);
  try {
    return Run(args);
  } catch (const EUsage& e) {
    std::cerr << "pennaro-import: " << e.what() << '\n' << kUsage;
  } catch (const std::exception& e) {
    std::cerr << "pennaro-import: " << e.what() << '\n';
  }
  return 1;
}
