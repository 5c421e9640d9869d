#pragma once
// A streaming XML parser for the parts of a .docx: element and attribute names arrive with the
// package's usual prefixes whatever prefixes the file declares ("w:p", "r:id"; "?:name" for a
// namespace this reader does not know), and any document type declaration is refused, so no
// entity is ever defined or fetched.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennaro {

using TDocxAttributes = std::vector<std::pair<std::string_view, std::string_view>>;

// The value of attribute name, or an empty view.
std::string_view DocxAttribute(const TDocxAttributes& attributes, std::string_view name);
// Whether it is there at all.
bool HasDocxAttribute(const TDocxAttributes& attributes, std::string_view name);

class TDocxXmlHandler {
 public:
  virtual ~TDocxXmlHandler() = default;
  virtual void StartElement(std::string_view name, const TDocxAttributes& attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
  virtual void Characters(std::string_view text) = 0;
};

class TDocxXmlParser {
 public:
  // Elements nest at most this deep.
  static constexpr int kMaxDepth = 400;

  explicit TDocxXmlParser(TDocxXmlHandler& handler);
  ~TDocxXmlParser();
  TDocxXmlParser(const TDocxXmlParser&) = delete;
  TDocxXmlParser& operator=(const TDocxXmlParser&) = delete;

  // Parses the next piece (last: the end of the part). False with Error() set at the first fault;
  // nothing more is parsed after one.
  bool Feed(const char* data, std::size_t size, bool last);
  const std::string& Error() const { return error_; }

  // Called by the callbacks.
  void Start(const char* name, const char** attributes);
  void End(const char* name);
  void Text(const char* text, int length);
  void Refuse(const std::string& why);

 private:
  // The name with the reader's prefix for its namespace (element names without prefix take the
  // default namespace).
  std::string_view Canonical(const char* name, bool element, std::string& buffer) const;

  struct TDeclaration {
    std::string prefix;
    const char* canonical;
    int depth;  // of the element that declares it
  };

  TDocxXmlHandler& handler_;
  void* parser_ = nullptr;
  int depth_ = 0;
  bool failed_ = false;
  std::string error_;
  std::string nameBuffer_;
  std::vector<std::string> attributeNames_;
  std::vector<TDeclaration> declarations_;
  TDocxAttributes attributes_;
};

// Parses a whole part; false with error set (prefixed by what) at the first fault.
bool ParseDocxXml(TDocxXmlHandler& handler, std::string_view xml, std::string& error, const std::string& what = {});

}  // namespace pennaro
