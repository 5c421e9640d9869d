#pragma once
// Title and URL alias of an article, made from its file name.
#include <QString>

namespace pennaro {

// Removes "UK-" and then "D-" anywhere, ignoring case; lower case, then the first character
// upper case, by Unicode case mapping (file names are UTF-8 here).
QString MakeTitle(const QString& fileName);

// Spaces and parentheses become hyphens, "--" becomes "-" in one pass, one trailing hyphen goes,
// ASCII letters go to lower case.
QString MakeAlias(const QString& title);

// Cuts the text from the last full stop on; a text without one stays whole.
QString RemoveExtension(const QString& name);

}  // namespace pennaro
