// pennaro-convert: command-line front on the engine.
//   pennaro-convert INPUT OUTPUT.html [--utf8] [--html web|classic] [web options]
//   pennaro-convert --trace [--unicode] [--objects] [--headers] [--progress] [--tables] INPUT.rtf|INPUT.docx
//   pennaro-convert --rtf INPUT.docx
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "RtfTrace.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "html/WebHTMLOptions.h"
#include "html/WebHTMLWriter.h"
#include "readers/ArticleLoader.h"
#include "readers/docx/DocxLoader.h"

namespace {

int Usage(std::ostream& out = std::cerr) {
  out << "usage: pennaro-convert INPUT OUTPUT.html [--utf8] [--html web|classic] [--linked-pictures-anywhere]\n"
               "         web: [--heading-offset N] [--formatting structure|colours|all] [--page-breaks joomla|none]\n"
               "              [--readmore first-page-break|paragraphs:N|none]\n"
               "       pennaro-convert --trace [--unicode] [--objects] [--headers] [--progress] [--tables] "
               "INPUT.rtf|INPUT.docx\n"
               "       pennaro-convert --rtf INPUT.docx\n"
               "       pennaro-convert --help | --version\n";
  return &out == &std::cout ? 0 : 2;
}

int TraceMain(int argc, char** argv) {
  pennaro::RtfTraceOptions options;
  std::string input;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--unicode")
      options.unicode = true;
    else if (arg == "--objects")
      options.objects = true;
    else if (arg == "--headers")
      options.headers = true;
    else if (arg == "--progress")
      options.progress = true;
    else if (arg == "--tables")
      options.tables = true;
    else if (arg.rfind("--", 0) == 0 || !input.empty())
      return Usage();
    else
      input = arg;
  }
  if (input.empty()) return Usage();
  if (pennaro::ArticleReaderFor(input) != pennaro::TArticleReader::Docx)
    return pennaro::RunRtfTrace(input, options, std::cout);
  // A .docx: the events of its RTF translation.
  std::string rtf;
  const pennaro::TDocxLoadReport report = pennaro::DocxToRtf(input, rtf);
  if (report.Outcome != pennaro::TDocxOutcome::Read) std::cerr << "pennaro-convert: " << input << " " << report.Problem << "\n";
  if (report.Outcome == pennaro::TDocxOutcome::Unreadable) return 1;
  std::istringstream stream(rtf);
  return pennaro::RunRtfTraceStream(stream, std::string(), options, std::cout);
}

// The RTF a .docx becomes, on stdout.
int DocxRtfMain(int argc, char** argv) {
  if (argc != 3) return Usage();
  std::string rtf;
  const pennaro::TDocxLoadReport report = pennaro::DocxToRtf(argv[2], rtf);
  if (report.Outcome != pennaro::TDocxOutcome::Read) std::cerr << "pennaro-convert: " << argv[2] << " " << report.Problem << "\n";
  std::cout << rtf;
  return report.Outcome == pennaro::TDocxOutcome::Unreadable ? 1 : 0;
}

int Fail(const std::string& message) {
  std::cerr << "pennaro-convert: " << message << "\n";
  return 1;
}

// INPUT into a fresh document over the window's initial style sheet, loaded as the import run
// loads an article, then SaveHTML with an empty title and image prefix (pictures beside OUTPUT).
// --utf8 turns on the UTF-8 option the import run uses. With --html web, the web writer makes a
// whole HTML5 document titled by INPUT's name (always UTF-8).
int ConvertMain(int argc, char** argv) {
  std::vector<std::string> files;
  pennaro::TDVSaveOptions options;
  bool web = false;
  bool webOptionSeen = false;
  pennaro::TWebHTMLOptions webOptions;
  pennaro::TArticleLoadOptions loadOptions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--utf8") {
      options.Include(pennaro::TDVSaveOption::dvsoUTF8);
    } else if (arg == "--html") {
      if (++i == argc) return Usage();
      const std::string kind = argv[i];
      if (kind != "web" && kind != "classic") return Fail("--html takes web or classic, not \"" + kind + "\"");
      web = kind == "web";
    } else if (pennaro::IsWebHTMLOption(arg)) {
      if (++i == argc) return Usage();
      const std::string problem = pennaro::ApplyWebHTMLOption(webOptions, arg, argv[i]);
      if (!problem.empty()) return Fail(problem);
      webOptionSeen = true;
    } else if (arg == "--linked-pictures-anywhere") {
      loadOptions.LinkedPicturesAnywhere = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (webOptionSeen && !web) return Fail("the web HTML options need --html web");
  if (files.size() != 2) return Usage();
  const std::string& input = files[0];
  const std::string& output = files[1];

  std::error_code ec;
  if (std::filesystem::is_directory(input, ec)) return Fail("cannot read " + input + ": is a directory");
  if (!std::ifstream(input, std::ios::binary).is_open())
    return Fail("cannot read " + input + ": " + std::strerror(errno));

  auto style = pennaro::CreateInitialStyleSheet();
  pennaro::TDocView docView(*style);
  pennaro::TArticleLoadReport report;
  if (!pennaro::LoadArticle(docView, input, report, loadOptions)) {
    if (report.OutOfMemory) return Fail("out of memory reading " + input);
    if (!report.Partial) return Fail("cannot read " + input + (report.Problem.empty() ? "" : ": " + report.Problem));
    // Nothing was read: an empty page would pass for an empty article.
    if (report.Empty)
      return Fail(input + ": the article is empty because the file could not be read" +
                  (report.Problem.empty() ? std::string(" (an RTF error before any content)") : " (" + report.Problem + ")") +
                  "; no HTML written");
    // As in the import run, a file with an error keeps what was read up to it.
    if (pennaro::ArticleReaderFor(input) == pennaro::TArticleReader::RTF)
      std::cerr << "pennaro-convert: " << input << " has an RTF error; the HTML holds what was read before it\n";
    else
      std::cerr << "pennaro-convert: " << input << " " << report.Problem << "; the HTML holds what was read before it\n";
  }
  if (web) {
    const std::string name = std::filesystem::path(input).stem().string();
    webOptions.IdPrefix = pennaro::WebIdPrefix(name);
    if (!pennaro::SaveWebHTML(docView, output, name, "", webOptions)) return Fail("cannot write " + output);
    return 0;
  }
  if (!pennaro::SaveHTML(docView, output, "", "", options)) return Fail("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(std::cout);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "pennaro-convert " PENNARO_VERSION "\n";
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--trace") == 0) return TraceMain(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--rtf") == 0) return DocxRtfMain(argc, argv);
  return ConvertMain(argc, argv);
}
