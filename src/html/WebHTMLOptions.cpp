/*
 * Turns the web writer's command-line options into fields of a TWebHTMLOptions. A caller can ask
 * whether a name belongs here and then apply it with its value: an empty string back means it was
 * taken, other text is the message to show. A refused value leaves the options as they were, since
 * a field is set only once its value has been accepted.
 */
#include "html/WebHTMLOptions.h"

#include <charconv>

namespace pennaro {

namespace {

// A decimal number within [low, high], whole string; false otherwise.
bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that cannot belong to the number, so "3x" leaves end
  // short of the text and is refused; so are "", " 3" and "+3". value keeps its old content in
  // these cases.
  if (error != std::errc() || end != text.data() + text.size() || n < low || n > high) return false;
  value = n;
  return true;
}

std::string Refused(std::string_view name, std::string_view value, std::string_view takes) {
  return std::string(name) + " takes " + std::string(takes) + ", not \"" + std::string(value) + "\"";
}

}  // namespace

bool IsWebHTMLOption(std::string_view name) {
  return name == "--heading-offset" || name == "--formatting" || name == "--page-breaks" || name == "--readmore";
}

std::string ApplyWebHTMLOption(TWebHTMLOptions& options, std::string_view name, std::string_view value) {
  if (name == "--heading-offset") {
    if (!ParseNumber(value, 0, 5, options.HeadingOffset)) return Refused(name, value, "a number from 0 to 5");
    return {};
  }
  if (name == "--formatting") {
    if (value == "structure") options.Formatting = TWebFormatting::Structure;
    else if (value == "colours" || value == "colors") options.Formatting = TWebFormatting::Colours;
    else if (value == "all") options.Formatting = TWebFormatting::All;
    else return Refused(name, value, "structure, colours or all");
    return {};
  }
  if (name == "--page-breaks") {
    if (value == "joomla") options.PageBreaks = true;
    else if (value == "none") options.PageBreaks = false;
    else return Refused(name, value, "joomla or none");
    return {};
  }
  if (name == "--readmore") {
    // For "paragraphs:3" the text after these 11 characters, "3", becomes ReadMoreParagraphs;
    // "paragraphs:0" and "paragraphs:" fail in ParseNumber and reach the message below.
    constexpr std::string_view kParagraphs = "paragraphs:";
    if (value == "none") {
      options.ReadMore = TWebReadMore::None;
    } else if (value == "first-page-break") {
      options.ReadMore = TWebReadMore::FirstPageBreak;
    } else if (value.starts_with(kParagraphs) &&
               ParseNumber(value.substr(kParagraphs.size()), 1, 1'000'000, options.ReadMoreParagraphs)) {
      options.ReadMore = TWebReadMore::Paragraphs;
    } else {
      return Refused(name, value, "first-page-break, paragraphs:N (N at least 1) or none");
    }
    return {};
  }
  return std::string("unknown option ") + std::string(name);
}

}  // namespace pennaro
