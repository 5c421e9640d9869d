// The RTF builder's items: Unicode runs, pictures, notes, sequences, bookmarks, page breaks,
// line breaks, document parameters, and what results and errors leave in the document.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "RtfBuilderTestSupport.h"
#include "RtfTestSupport.h"
#include "document/DVSequences.h"
#include "platform/Graphics.h"

namespace pennaro::test {
namespace {

// Loads short RTF strings into the fixture's view and compares the document that results with
// Items(), a one-line description of its items. In that description "|P0" opens a paragraph, the
// number before a quoted text is its text style, and "u" marks a Unicode style. The head leaves
// its outer group open, so a test closes it with its own "}". Settings in view.RTFReadProperties
// have to be in place before Load, and a load appends to what the view holds, so tests that reload
// call view.Clear() where old items would disturb the comparison. Styles that a load has to create
// are numbered from 6.
const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial;}}\\fs20 ";

// The expected items hold the bytes as stored: a run in an 8-bit style shows code page bytes, so é
// is E9, while a run in a Unicode style shows UTF-8, so é is C3 A9.
struct UnicodeCase {
  const char* name;
  TDVReaderUnicode mode;
  std::string body;
  std::string items;
};

class UnicodeModes : public BuilderTest, public ::testing::WithParamInterface<UnicodeCase> {};

TEST_P(UnicodeModes, Runs) {
  view.RTFReadProperties->UnicodeMode = GetParam().mode;
  ASSERT_EQ(Load(kHead + GetParam().body + "}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnicodeModes,
    ::testing::Values(
        UnicodeCase{"no Unicode takes the fallbacks", TDVReaderUnicode::dvruNoUnicode, "caf\\u233?\\u1046?x",
                    "|P0 0\"caf??x\""},
        UnicodeCase{"mixed keeps what the code page holds as 8-bit text", TDVReaderUnicode::dvruMixed,
                    "caf\\u233?x", "|P0 0\"caf\xE9x\""},
        UnicodeCase{"mixed makes a Unicode run of the rest", TDVReaderUnicode::dvruMixed, "caf\\u233?\\u1046?x",
                    "|P0 0\"caf\" 6u\"\xC3\xA9\xD0\x96\" 0\"x\""},
        UnicodeCase{"mixed uses the font's code page", TDVReaderUnicode::dvruMixed, "{\\f1 \\u1046?}",
                    "|P0 6\"\xC6\""},
        UnicodeCase{"only Unicode makes every run Unicode", TDVReaderUnicode::dvruOnlyUnicode,
                    "caf\\u233?\\u1046?{\\f1 \\'c6}", "|P0 6u\"caf\xC3\xA9\xD0\x96\" 7u\"\xD0\x96\""}),
    CaseName());

TEST_F(BuilderTest, UnicodeRunsGetUnicodeStyles) {
  view.RTFReadProperties->UnicodeMode = TDVReaderUnicode::dvruMixed;
  // Three Unicode runs need two new styles: the plain ones before and after share style 6, the
  // bold one gets 7. The last run finds the existing style instead of adding a third.
  ASSERT_EQ(Load(kHead + "\\u1046?{\\b \\u1046?}\\par \\u1046?}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 6u\"\xD0\x96\" 7u\"\xD0\x96\" |P0 6u\"\xD0\x96\"");
  EXPECT_TRUE(style->TextStyles[6].Unicode);
  EXPECT_TRUE(style->TextStyles[7].Unicode);
  EXPECT_TRUE(style->TextStyles[7].Style.Contains(TFontStyle::fsBold));
}

TEST_F(BuilderTest, MixedRunsAreEncodedForTheCodePageTheirStyleIsReadWith) {
  // The file declares Windows-1251, the font no character set: its style reads 8-bit text in the
  // style sheet's code page (Windows-1252), so a Cyrillic run stays Unicode.
  view.RTFReadProperties->UnicodeMode = TDVReaderUnicode::dvruMixed;
  // In Windows-1251 Ж would be the byte C6, which Windows-1252 shows as Æ, so encoding it by the
  // file's declaration would change the letter. The é of the second paragraph exists in
  // Windows-1252 and becomes E9 in style 0.
  ASSERT_EQ(Load("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\fs20 \\u1046?\\par \\u233?}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 6u\"\xD0\x96\" |P0 0\"\xE9\"");
}

TEST_F(BuilderTest, EightBitTextInTheFilesCodePageIsReadAsThatCodePage) {
  struct Case {
    const char* rtf;
    const char* items;
  };
  // The order of the rows matters, because view.Clear() removes items but leaves the style sheet
  // as it is. The first row adds Unicode style 6, the second reuses it, and the row with character
  // set 204 therefore gets 7. Bytes CF F0 are "Пр" in Windows-1251, and BB is the same closing
  // quotation mark in both code pages.
  const Case cases[] = {
      // Windows-1251 bytes in a font of the default character set: Unicode text, not Latin letters.
      {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\fs20 \\'cf\\'f0}", "|P0 6u\"\xD0\x9F\xD1\x80\""},
      {"{\\rtf1\\ansi\\ansicpg1251\\fs20 \\'cf\\'f0}", "|P0 6u\"\xD0\x9F\xD1\x80\""},
      // Bytes that mean the same in both code pages stay 8-bit; so does a font with its charset.
      {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\fs20 a\\'bb}", "|P0 0\"a\xBB\""},
      {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\fs20 \\'cf}", "|P0 7\"\xCF\""},
      {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 caf\\'e9}", "|P0 0\"caf\xE9\""},
  };
  for (const Case& c : cases) {
    view.Clear();
    ASSERT_EQ(Load(c.rtf), rtf_rr_Ok) << c.rtf;
    EXPECT_EQ(Items(), c.items) << c.rtf;
  }
  // The same conversion seen from the HTML side: six Windows-1251 bytes come out as the twelve
  // UTF-8 bytes of "Привет".
  EXPECT_EQ(ArticleBody("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\fs20 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"),
            "<div>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</div>\r\n");
}

TEST_F(BuilderTest, UnicodeTextWithoutFontTableKeepsItsCharacters) {
  // Style 0's font stands for the unknown one; the Unicode text gets a Unicode style of its own.
  view.RTFReadProperties->UnicodeMode = TDVReaderUnicode::dvruMixed;
  // The first ä follows α directly and goes with it into the Unicode run. The second comes after a
  // plain x, fits the code page and stays the byte E4. The β after the paragraph break takes up
  // style 6 again.
  ASSERT_EQ(Load("{\\rtf1\\ansi\\fs20\\b \\u945?\\u228?x\\u228?\\par\\u946?}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 6u\"\xCE\xB1\xC3\xA4\" 7\"x\xE4\" |P0 6u\"\xCE\xB2\"");
  // The count is checked before styles 6 and 7 are indexed below: six styles from the start plus a
  // Unicode and an 8-bit bold one.
  ASSERT_EQ(style->TextStyles.Count(), 8);
  // The expected style is a copy of style 0 with just the bold and Unicode flags changed, so a
  // difference in font name, size or another compared property makes IsEqual fail.
  TFontInfo expected = style->TextStyles[0];
  expected.Unicode = true;
  expected.Style.Include(TFontStyle::fsBold);
  EXPECT_TRUE(style->TextStyles[6].IsEqual(expected));
  expected.Unicode = false;
  EXPECT_TRUE(style->TextStyles[7].IsEqual(expected));
  EXPECT_FALSE(style->TextStyles[6].Standard);
}

// The space ends the last keyword. Without it the first hex digits would run into the keyword's
// name or number, as in \picscalex50 followed by ff.
std::string Pict(const std::string& keywords, const std::string& hex) {
  return "{\\pict" + keywords + " " + hex + "}";
}

// The expected img element carries width and height just when the shown size differs from the
// picture's own. With 15 twips to a pixel, a goal of 1440 x 720 gives 96 x 48, and scales of 50
// and 25 % make that 48 x 12. A goal of 240 x 120 is 16 x 8 again and writes nothing.
struct SizeCase {
  const char* name;
  std::string keywords;  // of a \\pict of tiny.jpg, 16 x 8 pixels
  std::string img;
};

class PictureSizes : public BuilderTest, public ::testing::WithParamInterface<SizeCase> {};

// Oversized results are shrunk in proportion. A horizontal scale of 2 000 000 000 % turns 16
// pixels into 320 000 000, which is cut to 6324, and the height of 8 would shrink to a fraction of
// a pixel but is held at 1. When both sides grow alike, the 2:1 shape stays, as 6324 x 3162. With
// one goal side missing, the scale applies to the own size: 8 pixels at 200 % are 16.
TEST_P(PictureSizes, Img) {
  EXPECT_EQ(ArticleBody(kHead + Pict(GetParam().keywords, PictureHex("tiny.jpg")) + "}"),
            "<div>" + GetParam().img + "</div>\r\n");
}

// The goal size is the size the writer meant (at 96 pixels an inch, 15 twips a pixel).
INSTANTIATE_TEST_SUITE_P(
    Table, PictureSizes,
    ::testing::Values(
        SizeCase{"own size", "\\jpegblip", "<img src=\"1.jpg\">"},
        SizeCase{"goal size without scales", "\\jpegblip\\picwgoal1440\\pichgoal720",
                 "<img width=96 height=48 src=\"1.jpg\">"},
        SizeCase{"a goal size that is the own size writes none", "\\jpegblip\\picwgoal240\\pichgoal120",
                 "<img src=\"1.jpg\">"},
        SizeCase{"goal size scaled", "\\jpegblip\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley25",
                 "<img width=48 height=12 src=\"1.jpg\">"},
        SizeCase{"one scale scales one side of the goal size", "\\jpegblip\\picwgoal1440\\pichgoal720\\picscalex50",
                 "<img width=48 height=48 src=\"1.jpg\">"},
        SizeCase{"one goal size alone is none", "\\jpegblip\\picwgoal1440\\picscaley200",
                 "<img width=16 height=16 src=\"1.jpg\">"},
        SizeCase{"a scale of 2 000 000 000 % shrinks to the largest sane side",
                 "\\jpegblip\\picscalex2000000000\\picscaley2000000000", "<img width=6324 height=3162 src=\"1.jpg\">"},
        SizeCase{"so does one of one side, the other in proportion", "\\jpegblip\\picscalex2000000000",
                 "<img width=6324 height=1 src=\"1.jpg\">"},
        SizeCase{"and a goal size of kilometres", "\\jpegblip\\picwgoal2000000000\\pichgoal1000000000",
                 "<img width=6324 height=3162 src=\"1.jpg\">"},
        SizeCase{"a negative or zero scale keeps the own size", "\\jpegblip\\picscalex-50\\picscaley0",
                 "<img src=\"1.jpg\">"}),
    CaseName());

TEST_F(BuilderTest, EmbeddedPictures) {
  const std::string jpeg = PictureHex("tiny.jpg");
  const std::string wmf = PictureHex("vector.wmf");
  ASSERT_EQ(Load(kHead + "a" + Pict("\\jpegblip", jpeg) + "\\par " + Pict("\\jpegblip\\picscalex50", jpeg) +
                 Pict("\\wmetafile8\\picw2540\\pich2540\\picwgoal720\\pichgoal360", wmf) +
                 Pict("\\wmetafile8\\picw2540\\pich2540\\picwgoal720\\pichgoal360\\picscalex50\\picscaley200", wmf) +
                 "}"),
            rtf_rr_Ok);
  // This has to be an ASSERT: the static_casts below are valid just as long as items 1 to 4 really
  // are pictures.
  ASSERT_EQ(Items(), "|P0 0\"a\" pic |P0 pic pic pic");
  const auto& jpegItem = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(1));
  ASSERT_TRUE(jpegItem.Image);
  EXPECT_EQ(jpegItem.Image->Kind(), TGraphicKind::JPEGImage);
  // The item holds the JPEG data byte for byte as in the file, so loading does not encode it
  // again.
  EXPECT_EQ(static_cast<const TJPEGImage&>(*jpegItem.Image).Bytes(), PictureBytes("tiny.jpg"));
  // Zero in both fields means that no display size was set and the picture shows at its own size.
  EXPECT_EQ(jpegItem.ImageWidth, 0);
  EXPECT_EQ(jpegItem.ImageHeight, 0);
  EXPECT_EQ(jpegItem.VAlign, TDVVAlign::dvvaBaseline);

  const auto& scaled = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(2));
  // Half of 16 pixels is 8. As soon as one side is scaled, both fields are filled in, so the
  // height holds the real 8 here and not 0.
  EXPECT_EQ(scaled.ImageWidth, RTFRoundDiv(std::int64_t(scaled.Image->Width()) * 50, 100));
  EXPECT_EQ(scaled.ImageHeight, scaled.Image->Height()) << "the other side keeps its own size";

  // A metafile always gets its display size: the goal size (720 x 360 twips = 48 x 24 pixels),
  // scaled.
  const auto& meta = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(3));
  EXPECT_EQ(meta.Image->Kind(), TGraphicKind::Metafile);
  EXPECT_EQ(meta.ImageWidth, 48);
  EXPECT_EQ(meta.ImageHeight, 24);
  const auto& metaScaled = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(4));
  // The scales apply to the goal size in pixels: 48 at 50 % is 24, and 24 at 200 % is 48.
  EXPECT_EQ(metaScaled.ImageWidth, 24);
  EXPECT_EQ(metaScaled.ImageHeight, 48);
}

TEST_F(BuilderTest, PicturesWithoutGraphic) {
  // A shape's picture with no graphic gives way to its alternative; any other shows the
  // invalid-picture image.
  ASSERT_EQ(Load(kHead + "{\\*\\shppict" + Pict("\\macpict", "0102") + "}{\\nonshppict" +
                 Pict("\\jpegblip", PictureHex("tiny.jpg")) + "}" + Pict("\\macpict", "0102") + "}"),
            rtf_rr_Ok);
  // Two pictures from three \pict groups: the \macpict inside \shppict leaves no item because the
  // JPEG in \nonshppict takes its place, while the \macpict standing alone has no alternative and
  // gets an item of its own.
  ASSERT_EQ(Items(), "|P0 pic pic");
  EXPECT_EQ(static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(0)).Image->Kind(), TGraphicKind::JPEGImage);
  const auto& invalid = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(1));
  ASSERT_EQ(invalid.Image->Kind(), TGraphicKind::Bitmap);
  // Comparing pixels instead of pointers holds whether the item shares the style sheet's bitmap or
  // has a copy.
  EXPECT_EQ(static_cast<const TBitmap&>(*invalid.Image).Pixels(), style->InvalidPicture().Pixels());
  EXPECT_EQ(invalid.Image->Width(), 32);
}

TEST_F(BuilderTest, PicturesInLinksAndWithoutPictures) {
  // Four backslashes in the C++ literal are two in the RTF, which is an escaped backslash there,
  // so the field instruction finally reads \o.
  const std::string rtf = kHead + "{\\field{\\*\\fldinst HYPERLINK \"http://x/\" \\\\o \"tip\"}{\\fldrslt " +
                          Pict("\\jpegblip", PictureHex("tiny.jpg")) + "}}}";
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  ASSERT_EQ(Items(), "|P0 hotpic");
  EXPECT_EQ(view.Data().GetItem(0).Tag(), 0) << "no read-hyperlink event here";
  EXPECT_EQ(view.Data().GetItem(0).Hint(), "tip");
  view.Clear();
  view.RTFReadProperties->IgnorePictures = true;
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  // The picture was all the field's result held, so skipping it leaves no item and no empty
  // paragraph either.
  EXPECT_EQ(Items(), "");
}

TEST_F(BuilderTest, LinkedPicturesKeepTheirFileNameWhenAsked) {
  // The field names the file without a folder, and it is looked up in dir, where the test puts it.
  // The temporary stream closes at the end of this statement, so the file is complete before Load
  // reads it.
  std::ofstream(dir + "/a.jpg", std::ios::binary) << PictureBytes("tiny.jpg");
  const std::string rtf = kHead + "{\\field{\\*\\fldinst INCLUDEPICTURE \"a.jpg\"}{\\fldrslt}}}";
  view.RTFReadProperties->StoreImagesFileNames = true;
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  ASSERT_EQ(Items(), "|P0 pic");
  const auto& linked = static_cast<const TDVGraphicItemInfo&>(view.Data().GetItem(0));
  EXPECT_EQ(linked.ImageFileName, dir + "/a.jpg");
  EXPECT_EQ(linked.ImageWidth, 0) << "linked pictures keep their own size";
  // The component may supply the graphic; a failing supplier is passed over.
  view.Clear();
  // The counter proves that the handler ran, since an empty document alone would not show it. Its
  // exception does not end the load, which still returns rtf_rr_Ok, but the picture is left out
  // although a.jpg is still on disk.
  int asked = 0;
  view.OnImportPicture = [&](TDocView&, const std::string& location, std::unique_ptr<TGraphic>&) {
    ++asked;
    EXPECT_EQ(location, dir + "/a.jpg");
    throw std::runtime_error("no");
  };
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Items(), "");
}

TEST_F(BuilderTest, FootnotesEndnotesAndTheirNumbers) {
  ASSERT_EQ(Load(kHead + "a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}b"
                         "{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} two}"
                         "c{\\footnote\\pard three}{\\super\\chftn}{\\footnote\\pard{\\super\\chftn}\\ftnalt four}}"),
            rtf_rr_Ok);
  // Footnotes and endnotes count separately, so the second footnote is 2 although an endnote comes
  // between. The superscript \chftn before a note becomes part of the note item, and a note
  // without one is numbered all the same. \ftnalt makes an endnote even when it comes after the
  // note's own mark. Its following space just ends the keyword, hence "four" without a leading
  // blank.
  EXPECT_EQ(Items(),
            "|P0 0\"a\" fn1[|P0 ref6 0\" one\"] 0\"b\" eni[|P0 ref6 0\" two\"] 0\"c\" fn2[|P0 0\"three\"] "
            "enii[|P0 ref6 0\"four\"]");
  // The reference style is protected from automatic switching; the note takes it over.
  EXPECT_TRUE(style->TextStyles[6].Protection.Contains(TDVProtectOption::dvprDoNotAutoSwitch));
  EXPECT_EQ(style->TextStyles[6].SubSuperScriptType, TDVSubSuperScriptType::dvsssSuperScript);
  // Notes are kept in the same list as sequences, in document order and under the reserved names
  // @footnote@ and @endnote@.
  const auto& items = view.Data().Sequences().Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->SeqName, "@footnote@");
  EXPECT_EQ(items[1]->SeqName, "@endnote@");
  EXPECT_EQ(items[1]->TextStyleNo, 6);
  // The note texts know their note.
  const auto& note = static_cast<const TCustomDVNoteItemInfo&>(view.Data().GetItem(3));
  // Item 3 is the first endnote: "a", the first footnote and "b" come before it. The links from
  // the note's document to its item and to the main document must be these very objects, so
  // addresses are compared.
  EXPECT_EQ(note.Document().ParentItem(), &note);
  EXPECT_EQ(note.Document().ParentData(), &view.Data());
}

TEST_F(BuilderTest, NotesAreSkippedWhenIgnored) {
  view.RTFReadProperties->IgnoreNotes = true;
  ASSERT_EQ(Load(kHead + "a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}b}"), rtf_rr_Ok);
  // The reference mark disappears together with the note, and "a" and "b", now neighbours in the
  // same style, merge into one run.
  EXPECT_EQ(Items(), "|P0 0\"ab\"");
}

TEST_F(BuilderTest, SequencesAndTheNamesOfNotes) {
  const std::string seq = "{\\field{\\*\\fldinst SEQ ";
  ASSERT_EQ(Load(kHead + "a" + seq + "Figure \\\\* ROMAN}{\\fldrslt x}}" + seq + "figure}{\\fldrslt x}}" + seq +
                 "Table \\\\* alphabetic \\\\r 3}{\\fldrslt x}}" + seq + "@Footnote@}{\\fldrslt x}}" +
                 "{\\super\\chftn}{\\footnote\\pard n}}"),
            rtf_rr_Ok);
  // Names are matched without regard to case, so "figure" continues "Figure" with 2, while each
  // item keeps its own spelling. \r 3 sets the number of Table to 3, written as c. A field using
  // the reserved name of footnotes gets an underscore in front and counts on its own, so the real
  // footnote after it is still number 1.
  EXPECT_EQ(Items(), "|P0 0\"a\" seqFigure=I seqfigure=2 seqTable=c seq_@Footnote@=1 fn1[|P0 0\"n\"]");
  view.Clear();
  view.RTFReadProperties->IgnoreSequences = true;
  ASSERT_EQ(Load(kHead + "a" + seq + "Figure}{\\fldrslt 1}}}"), rtf_rr_Ok);
  // With sequences ignored the field's stored result is read as ordinary text and merges with the
  // "a" before it.
  EXPECT_EQ(Items(), "|P0 0\"a1\"");
}

TEST_F(BuilderTest, BookmarksAndPageBreaks) {
  ASSERT_EQ(Load(kHead + "a\\par{\\*\\bkmkstart Intro}{\\*\\bkmkstart Second}b\\page c{\\*\\bkmkstart End}}"),
            rtf_rr_Ok);
  // A later bookmark before the same item replaces an earlier one; one at the very end has no
  // item to go to.
  EXPECT_EQ(Items(), "|P0 0\"a\" |P0 @Second 0\"b\" !|P0 0\"c\"");
  EXPECT_EQ(view.Data().CheckpointCount(), 1);
  ASSERT_NE(view.Data().FirstCheckpoint(), nullptr);
  EXPECT_EQ(view.Data().FirstCheckpoint()->ItemNo(), 1);
  view.Clear();
  view.RTFReadProperties->IgnoreBookmarks = true;
  ASSERT_EQ(Load(kHead + "{\\*\\bkmkstart Intro}b}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"b\"");
}

TEST_F(BuilderTest, LineBreaksAsParagraphs) {
  const std::string rtf = kHead + "a\\line b}";
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  // The "/" is a line break inside the paragraph, so "b" gets no paragraph start of its own until
  // the setting below turns the break into one.
  EXPECT_EQ(Items(), "|P0 0\"a\" / 0\"b\"");
  view.Clear();
  view.RTFReadProperties->LineBreaksAsParagraphs = true;
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"a\" |P0 0\"b\"");
}

TEST_F(BuilderTest, DocumentParametersOnlyWhenAsked) {
  const std::string rtf = "{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr900\\margt800\\margb700\\landscape"
                          "\\headery500\\footery400 x}";
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  // Without the setting the page values of the file must leave the defaults alone, so the
  // comparison is with a freshly made TDVDocParameters.
  EXPECT_EQ(view.DocParameters.PageWidth, TDVDocParameters().PageWidth);
  view.RTFReadProperties->ReadDocParameters = true;
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  const TDVDocParameters& p = view.DocParameters;
  // The values are taken over in twips as they stand. Landscape is just a flag: width and height
  // are not exchanged for it.
  EXPECT_EQ(p.PageWidth, 11906);
  EXPECT_EQ(p.PageHeight, 16838);
  EXPECT_EQ(p.LeftMargin, 1000);
  EXPECT_EQ(p.RightMargin, 900);
  EXPECT_EQ(p.TopMargin, 800);
  EXPECT_EQ(p.BottomMargin, 700);
  EXPECT_TRUE(p.Landscape);
}

TEST_F(BuilderTest, LoadsAppendAndMergeFromTheItemBefore) {
  view.Data().AppendTextItem("old", 0, 0, 0, false);
  ASSERT_EQ(Load(kHead + "new\\par x}"), rtf_rr_Ok);
  // The first new run continues nothing: it starts its paragraph, so it stays apart.
  EXPECT_EQ(Items(), "|P0 0\"old\" |P0 0\"new\" |P0 0\"x\"");
  ASSERT_EQ(Load("{\\rtf1\\fs20 more}"), rtf_rr_Ok);
  // A second load also opens a paragraph of its own, so "more" does not join "x" although both use
  // style 0.
  EXPECT_EQ(Items(), "|P0 0\"old\" |P0 0\"new\" |P0 0\"x\" |P0 0\"more\"");
}

TEST_F(BuilderTest, ResultsAndWhatErrorsLeave) {
  // The overload for the document data returns the reader's result code; the one for the view
  // reduces it to true or false.
  EXPECT_EQ(LoadRTF(view.Data(), dir + "/missing.rtf"), rtf_rr_CannotOpen);
  EXPECT_FALSE(LoadRTF(view, dir + "/missing.rtf"));
  // A syntax error keeps what was delivered before it, merged.
  EXPECT_EQ(Load(kHead + "a{b}c"), rtf_rr_UnclosedGroup);
  EXPECT_EQ(Items(), "|P0 0\"ab\"");
  // A document outside any component, or a component without settings, reads nothing.
  TCustomDVData loose(style.get());
  // The file exists and is well formed, so the result can come just from the missing component,
  // not from the input.
  EXPECT_EQ(LoadRTF(loose, WriteFile(kHead + "a}")), rtf_rr_InternalState);
  view.Clear();
  view.RTFReadProperties.reset();
  EXPECT_EQ(LoadRTF(view.Data(), WriteFile(kHead + "a}")), rtf_rr_InternalState);
  EXPECT_EQ(Items(), "");
}

TEST_F(BuilderTest, ExceptionsInHandlersEndTheLoadAndKeepTheItems) {
  view.OnReadHyperlink = [](TDocView&, const std::string&, const std::string&, TDVLoadFormat, CodePage, int&, int&,
                            std::string&) { throw std::runtime_error("hook failed"); };
  const std::string link = "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt ";
  // In a text run: the reader's handler failure.
  EXPECT_EQ(Load(kHead + "a\\par b" + link + "c}} d}"), rtf_rr_HandlerFailed);
  EXPECT_EQ(Items(), "|P0 0\"a\" |P0 0\"b\"");
  EXPECT_FALSE(LoadRTF(view, WriteFile(kHead + link + "c}}}")));
  // In an embedded picture: the same.
  view.Clear();
  // Pictures inside a link go through the hyperlink hook as well, so the same exception ends this
  // load.
  EXPECT_EQ(Load(kHead + "a" + link + Pict("\\jpegblip", PictureHex("tiny.jpg")) + "}}}"), rtf_rr_HandlerFailed);
  EXPECT_EQ(Items(), "|P0 0\"a\"");
}

TEST_F(BuilderTest, AnExceptionOutOfTheReaderEndsTheLoadWithResult9AndKeepsTheItems) {
  // The load's progress notification fails part way through a long file.
  std::string rtf = kHead;
  // At 10 bytes a line this makes about 200 000 bytes, enough for the load to report progress more
  // than once.
  for (int i = 0; i < 20000; ++i) rtf += "Line \\par ";
  rtf += "}";
  int steps = 0;
  view.RTFReadProperties->OnProgress = [&](TDocView&, TDVRTFProgressStage stage, std::uint8_t) {
    // Failing at the second step leaves time for some paragraphs to be delivered, yet stops well
    // before the end. That is why the item count below must lie strictly between 0 and 20000.
    if (stage == rtf_prg_Step && ++steps == 2) throw std::runtime_error("progress failed");
  };
  EXPECT_EQ(Load(rtf), rtf_rr_Exception);
  const int kept = view.Data().ItemCount();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 20000);
  EXPECT_EQ(view.Data().GetItemText(0), "Line ");
}

}  // namespace
}  // namespace pennaro::test
