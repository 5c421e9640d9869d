/*
 * Runs expat over XML and hands its elements to a handler under fixed prefixes. Feed pushes bytes
 * into expat, whose C callbacks return to Start, End and Text on the same object; Start and End
 * translate names through Canonical before calling the handler. Canonical searches declarations_,
 * a stack of the xmlns bindings in scope that Start pushes and End pops. The first failure sets
 * failed_, after which neither Feed nor the callbacks do anything.
 */
#include "readers/docx/DocxXml.h"

#include <expat.h>

#include <array>
#include <cstring>

namespace pennaro {

namespace {

// Namespaces by the prefix the reader uses for them (transitional and strict forms).
struct TKnownNamespace {
  const char* uri;
  const char* prefix;
};
// The size must match the entries: a spare slot would have a null uri, which PrefixOf would read
// as a string.
constexpr std::array<TKnownNamespace, 20> kNamespaces = {{
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
    {"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "wps"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", "wpg"},
    {"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    {"urn:schemas-microsoft-com:vml", "v"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
}};

// The reader's prefix for a namespace name; "?" for one it does not know.
const char* PrefixOf(std::string_view uri) {
  for (const TKnownNamespace& ns : kNamespaces)
    if (uri == ns.uri) return ns.prefix;
  return "?";
}

XML_Parser P(void* p) { return static_cast<XML_Parser>(p); }

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<TDocxXmlParser*>(data)->Start(name, attributes);
}
void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<TDocxXmlParser*>(data)->End(name); }
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  static_cast<TDocxXmlParser*>(data)->Text(text, length);
}
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<TDocxXmlParser*>(data)->Refuse("a document type declaration");
}
void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                      const XML_Char*, const XML_Char*) {
  static_cast<TDocxXmlParser*>(data)->Refuse("an entity declaration");
}

}  // namespace

std::string_view DocxAttribute(const TDocxAttributes& attributes, std::string_view name) {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return {};
}

bool HasDocxAttribute(const TDocxAttributes& attributes, std::string_view name) {
  for (const auto& attribute : attributes)
    if (attribute.first == name) return true;
  return false;
}

TDocxXmlParser::TDocxXmlParser(TDocxXmlHandler& handler) : handler_(handler) {
  // Namespaces are resolved here rather than by the parser: most names keep their prefix as it
  // is, which spares the parser joining every name to its namespace.
  XML_Parser parser = XML_ParserCreate(nullptr);
  parser_ = parser;
  if (!parser) {
    failed_ = true;
    error_ = "out of memory";
    return;
  }
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetEntityDeclHandler(parser, OnEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

TDocxXmlParser::~TDocxXmlParser() {
  if (parser_) XML_ParserFree(P(parser_));
}

bool TDocxXmlParser::Feed(const char* data, std::size_t size, bool last) {
  if (failed_) return false;
  // With last set the loop runs even for size 0, because expat has to be told that the input ends
  // before it can report an unfinished document.
  while (size > 0 || last) {
    // XML_Parse takes an int length, so large input goes in pieces of at most 1 GiB: 2.5 GiB
    // becomes 1, 1 and 0.5, and only the last is final.
    const int piece = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    const bool final = last && static_cast<std::size_t>(piece) == size;
    if (XML_Parse(P(parser_), data, piece, final) != XML_STATUS_OK) {
      // Start or Refuse may have stopped the parser with a reason of its own, which expat would
      // report only as an abort.
      if (!failed_) {
        failed_ = true;
        error_ = std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(P(parser_))) + ": " +
                 XML_ErrorString(XML_GetErrorCode(P(parser_)));
      }
      return false;
    }
    data += piece;
    size -= static_cast<std::size_t>(piece);
    if (final) break;
  }
  return !failed_;
}

void TDocxXmlParser::Refuse(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  error_ = "XML with " + why + " (refused)";
  // XML_FALSE makes the stop final: XML_Parse returns an error, which ends Feed. Expat may still
  // make a few callbacks, hence the failed_ checks in them.
  XML_StopParser(P(parser_), XML_FALSE);
}

// The result points into name or into buffer, so both must stay untouched while it is used. With
// xmlns:x bound to the main wordprocessingml namespace, "x:p" is rebuilt in buffer as "w:p"; a
// name that already has the right prefix is returned without copying.
std::string_view TDocxXmlParser::Canonical(const char* name, bool element, std::string& buffer) const {
  const char* colon = std::strchr(name, ':');
  if (!colon && !element) return name;  // an attribute without prefix has no namespace
  const std::string_view prefix = colon ? std::string_view(name, static_cast<std::size_t>(colon - name)) : std::string_view();
  const char* local = colon ? colon + 1 : name;
  const char* canonical = prefix == "xml" ? "xml" : nullptr;
  // Searched from the back, so the innermost binding of a prefix wins.
  for (auto it = declarations_.rbegin(); !canonical && it != declarations_.rend(); ++it)
    if (it->prefix == prefix) canonical = it->canonical;
  if (!canonical) {
    if (!colon) return name;  // no default namespace
    canonical = "?";
  }
  if (colon && prefix == canonical) return name;
  buffer.assign(canonical);
  buffer += ':';
  buffer += local;
  return buffer;
}

void TDocxXmlParser::Start(const char* name, const char** attributes) {
  if (failed_) return;
  if (++depth_ > kMaxDepth) {
    failed_ = true;
    error_ = "XML nested deeper than " + std::to_string(kMaxDepth) + " elements";
    XML_StopParser(P(parser_), XML_FALSE);
    return;
  }
  std::size_t count = 0;
  // The bindings are gathered before any name is translated, since an element may use a prefix it
  // declares itself, in whatever order its attributes stand.
  for (; attributes[2 * count]; ++count) {
    const char* key = attributes[2 * count];
    if (std::strncmp(key, "xmlns", 5) != 0 || (key[5] != 0 && key[5] != ':')) continue;
    declarations_.push_back({key[5] ? key + 6 : "", PrefixOf(attributes[2 * count + 1]), depth_});
  }
  attributes_.clear();
  // Sized before the loop: growing it later would move the strings that views in attributes_
  // already point into. Those views hold only until StartElement returns.
  if (attributeNames_.size() < count) attributeNames_.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    attributes_.emplace_back(Canonical(attributes[2 * i], false, attributeNames_[i]), attributes[2 * i + 1]);
  handler_.StartElement(Canonical(name, true, nameBuffer_), attributes_);
}

void TDocxXmlParser::End(const char* name) {
  if (failed_) return;
  // The name is translated before the element's own bindings are popped, and they are popped
  // before depth_ falls, as they carry this depth.
  handler_.EndElement(Canonical(name, true, nameBuffer_));
  while (!declarations_.empty() && declarations_.back().depth == depth_) declarations_.pop_back();
  --depth_;
}

void TDocxXmlParser::Text(const char* text, int length) {
  if (failed_) return;
  // Expat may deliver one run of text in several calls, so a handler that needs it whole has to
  // join the pieces.
  handler_.Characters(std::string_view(text, static_cast<std::size_t>(length)));
}

bool ParseDocxXml(TDocxXmlHandler& handler, std::string_view xml, std::string& error, const std::string& what) {
  TDocxXmlParser parser(handler);
  if (parser.Feed(xml.data(), xml.size(), true)) return true;
  error = what + parser.Error();
  return false;
}

}  // namespace pennaro
