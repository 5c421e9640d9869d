// The RTF keyword table: its size and order, the lookup, and every record's fields checked against
// an independent transcription of the keyword lists.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "readers/rtf/DVRTFKeywords.h"

namespace pennaro {
namespace {

// What the transcription says about one keyword. EveryKeywordHasTheListedFields compares each
// member with the record of the same name, and forced stands against useDefault != 0.
struct Expected {
  TDVRTFKeywordKind kind;
  std::int32_t defaultValue;
  bool forced;
  TDVRTFKeywordScope scope;
  std::int32_t index;  // character code / destination action / special index; -1: not checked
};

// Property lists: "keyword default [f]" items separated by commas; f marks a forced value.
void AddProps(std::map<std::string, Expected>& m, TDVRTFKeywordScope scope, const std::string& list) {
  // The adjacent string literals passed in are joined before they get here, so a literal that is
  // continued must end with a comma. Without it, "ulldash 7" and "ulthldash 8" would become one
  // item: name ulldash, default 7, third word ulthldash, and the keyword ulthldash would be lost
  // from the map.
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::stringstream words(item);
    // forced stays empty when an item has no third word: "b 1" gives default 1, not forced, and
    // "ulnone 0 f" gives default 0, forced.
    std::string name, forced;
    std::int32_t def = 0;
    words >> name >> def >> forced;
    // A fatal assertion returns from this function only, so the rest of the list is skipped while
    // the caller carries on. Such assertions also need a void function, which is why the map is
    // filled through a reference.
    ASSERT_FALSE(name.empty()) << list;
    // emplace refuses a key that is already there, so a keyword listed twice, even in different
    // lists, fails here instead of silently keeping its first entry.
    ASSERT_TRUE(m.emplace(name, Expected{rtf_kk_Prop, def, forced == "f", scope, -1}).second) << name;
  }
}

// The names are separated by blanks, and all names of one call share the action number.
// Destination records are expected with default 0, not forced and in the scope rtf_sc_Other.
void AddDest(std::map<std::string, Expected>& m, std::int32_t action, const std::string& list) {
  std::stringstream words(list);
  std::string name;
  while (words >> name) ASSERT_TRUE(m.emplace(name, Expected{rtf_kk_Dest, 0, false, rtf_sc_Other, action}).second);
}

// Builds the expected records by keyword. As a map it has one entry per name, so a keyword with
// two records in the table is listed once here and both records must match that entry.
std::map<std::string, Expected> ExpectedTable() {
  std::map<std::string, Expected> m;
  // Character records carry their code in index and leave the default at 0. Unlike the list
  // helpers, this one ignores the result of emplace, so a repeated key would keep its first entry
  // without a failure.
  auto ch = [&m](std::string k, int code) { m.emplace(k, Expected{rtf_kk_Char, 0, false, rtf_sc_Other, code}); };
  // The keys "\n" and "\r" are the line end characters themselves, for a backslash directly before
  // a line end. Both give 10 like par, while line gives 13.
  ch("par", 10), ch("sect", 10), ch("\n", 10), ch("\r", 10), ch("line", 13), ch("tab", 9);
  ch("bullet", 149), ch("{", 123), ch("}", 125), ch("\\", 92);

  // Wide characters use both number fields: defaultValue holds the UTF-16 code and index the
  // one-byte fallback. For lquote these are 0x2018 and 0x91.
  auto wc = [&m](std::string k, int utf16, int fallback) {
    m.emplace(k, Expected{rtf_kk_WideChar, utf16, false, rtf_sc_Other, fallback});
  };
  wc("lquote", 0x2018, 0x91), wc("rquote", 0x2019, 0x92), wc("ldblquote", 0x201C, 0x93);
  wc("rdblquote", 0x201D, 0x94), wc("endash", 0x2013, 0x96), wc("emdash", 0x2014, 0x97);
  // The three spaces of special width have no one-byte form of their own and fall back to the
  // plain space, 0x20.
  wc("enspace", 0x2002, 0x20), wc("emspace", 0x2003, 0x20), wc("qmspace", 0x2005, 0x20), wc("-", 0x00AD, 0xAD);
  wc("~", 0x00A0, 0xA0), wc("_", 0x2011, 0x2D);

  m.emplace("bin", Expected{rtf_kk_Special, 0, false, rtf_sc_Other, 0});
  m.emplace("'", Expected{rtf_kk_Special, 0, false, rtf_sc_Other, 1});
  m.emplace("*", Expected{rtf_kk_Special, 0, false, rtf_sc_Other, 2});

  // The action numbers are compared exactly with the index of the record, so renumbering an action
  // means changing it here too. No keyword is expected to have action 8, 9, 10 or 22.
  AddDest(m, 1, "shppict");
  AddDest(m, 2, "nonshppict");
  AddDest(m, 3, "pict");
  AddDest(m, 4,
          "author buptim comment creatim doccomm footerf footerl footerr ftncn ftnsep ftnsepc headerf headerl "
          "headerr info keywords listtext nonesttables operator pntext printim private1 revtim rxe subject tc "
          "title txe xe");
  AddDest(m, 5, "fonttbl");
  AddDest(m, 6, "stylesheet");
  AddDest(m, 7, "colortbl");
  AddDest(m, 11, "bkmkstart");
  AddDest(m, 12, "field");
  AddDest(m, 13, "fldinst");
  AddDest(m, 14, "fldrslt");
  AddDest(m, 15, "nesttableprops");
  AddDest(m, 16, "header");
  AddDest(m, 17, "footer");
  AddDest(m, 18, "footnote");
  AddDest(m, 19, "pntxta");
  AddDest(m, 20, "pntxtb");
  AddDest(m, 21, "pn");
  AddDest(m, 23, "listtable");
  AddDest(m, 24, "list");
  AddDest(m, 25, "listname");
  AddDest(m, 26, "listlevel");
  AddDest(m, 27, "leveltext");
  AddDest(m, 28, "levelnumbers");
  AddDest(m, 29, "listoverridetable");
  AddDest(m, 30, "listoverride");
  AddDest(m, 31, "lfolevel");
  AddDest(m, 32, "object");
  AddDest(m, 33, "objdata");
  AddDest(m, 34, "result");
  AddDest(m, 35, "shpinst");
  AddDest(m, 36, "sp");
  AddDest(m, 37, "sn");
  AddDest(m, 38, "sv");
  AddDest(m, 39, "shptxt");
  AddDest(m, 40, "shprslt");

  // Character formatting.
  AddProps(m, rtf_sc_Char,
           "b 1,i 1,strike 1,ul 1,ulnone 0 f,ulth 1,uldb 2,uld 3,ulthd 4,uldash 5,ulthdash 6,ulldash 7,"
           "ulthldash 8,uldashd 9,ulthdashd 10,uldashdd 11,ulthdashdd 12,ulc 0,charscalex 100,expndtw 0,"
           "sub 1 f,super 2 f,nosupersub 0 f,up 6,dn 6,caps 1,fs 24,cf 0,chcbpat 0,highlight 0,lang 0,v 1,"
           "plain 0,f 0,af 0,fcharset 0");
  // The scope belongs to the whole call, so a keyword whose scope differs from its neighbours
  // needs a call of its own: lang is a character keyword, deflang is not.
  AddProps(m, rtf_sc_Other, "deflang 0");
  // Paragraph formatting.
  AddProps(m, rtf_sc_Para,
           "pard 0,ql 0 f,qr 1 f,qc 2 f,qj 3 f,li 0,ri 0,fi 0,sb 0,sa 0,sl 240,slmult 1,keep 1 f,keepn 1 f,outlinelevel 0,"
           "cbpat 0,cfpat 0,shading 0,tx 0,tqr 1 f,tqc 2 f,tqdec 3 f,tldot 1 f,tlmdot 2 f,tlhyph 3 f,tlul 4 f,"
           "tlth 4 f,tleq 5 f,jclisttab 0,ls 1,ilvl 1,absnoovrlp 0,brdrl 0 f,brdrt 1 f,brdrr 2 f,brdrb 3 f,"
           "trbrdrl 0 f,trbrdrt 1 f,trbrdrr 2 f,trbrdrb 3 f,clbrdrl 0 f,clbrdrt 1 f,clbrdrr 2 f,clbrdrb 3 f,"
           "brdrnone 0 f,brdrs 1 f,brdrth 2 f,brdrsh 3 f,brdrdb 4 f,brdrdot 5 f,brdrdash 6 f,brdrhair 7 f,"
           "brdrdashsm 8 f,brdrdashd 9 f,brdrdashdd 10 f,brdrtriple 11 f,brdrtnthsg 12 f,brdrthtnsg 13 f,"
           "brdrtnthtnsg 14 f,brdrtnthmg 15 f,brdrthtnmg 16 f,brdrtnthtnmg 17 f,brdrtnthlg 18 f,"
           "brdrthtnlg 19 f,brdrtnthtnlg 20 f,brdrwavy 21 f,brdrwavydb 22 f,brdrdashdotstr 23 f,"
           "brdremboss 24 f,brdrengrave 25 f,brdrinset 26 f,brdroutset 27 f,brdrw 1,brdrcf 0,brsp 0");
  // Listed apart from the other border keywords because its scope is rtf_sc_Other, not
  // rtf_sc_Para.
  AddProps(m, rtf_sc_Other, "chbrdr 0 f");
  // Section and document.
  AddProps(m, rtf_sc_Other,
           "sectd 0,cols 1,sbknone 0 f,sbkcol 1 f,sbkeven 2 f,sbkodd 3 f,sbkpage 4 f,pgnx 0,pgny 0,"
           "pgndec 0 f,pgnucrm 1 f,pgnlcrm 2 f,pgnucltr 3 f,pgnlcltr 4 f,headery 720,footery 720,"
           "paperw 12240,paperh 15480,margl 1800,margr 1800,margt 1440,margb 1440,pgnstart 1,facingp 1 f,"
           "margmirror 1 f,landscape 1 f,viewscale 100,viewzk 0,deff 0,ansicpg 0,uc 1,u 0,page 0");
  AddProps(m, rtf_sc_Other, "pc 437 f,pca 850 f,mac 10000 f,cpg 0");
  // Font table, colour table, style sheet, notes.
  AddProps(m, rtf_sc_Other,
           "fnil 0 f,froman 1 f,fswiss 2 f,fmodern 3 f,fscript 4 f,fdecor 5 f,ftech 6 f,fbidi 7 f,red 0,"
           "green 0,blue 0,s 0,cs 0,ds 0,sbasedon 0,snext 0,additive 0,shidden 0,chftn 0,ftnalt 0");
  // Tables.
  AddProps(m, rtf_sc_Other,
           "row 0 f,nestrow 1 f,cell 0 f,nestcell 1 f,intbl 0,itap 1,lastrow 0 f,trowd 0,trql 0 f,trqr 1 f,"
           "trqc 2 f,trgaph 0,trleft 0,trrh 0,trhdr 1,trpaddl 0,trpaddt 0,trpaddr 0,trpaddb 0,trpaddfl 0,"
           "trpaddft 0,trpaddfr 0,trpaddfb 0,trspdl 0,trspdt 0,trspdr 0,trspdb 0,trspdfl 0,trspdft 0,"
           "trspdfr 0,trspdfb 0,trwWidth 0,trftsWidth 0,clvmgf 1 f,clvmrg 2 f,clmgf 1 f,clmrg 2 f,"
           "clwWidth 0,clftsWidth 0,clcbpat 0,clcbpatraw 0,clcfpat 0,clshdng 0,clvertalt 0 f,clvertalb 1 f,"
           "clvertalc 2 f,cellx 0,docviewcbw 0,docviewcbh 0,docviewtbw 0");
  // Pictures and objects.
  AddProps(m, rtf_sc_Other,
           "picw 0,pich 0,picscalex 100,picscaley 100,picwgoal 0,pichgoal 0,wbmwidthbytes 0,wbmbitspixel 1,"
           "wbmplanes 1,emfblip 0 f,pngblip 1 f,jpegblip 2 f,macpict 3 f,pmmetafile 4 f,dibitmap 6 f,"
           "wbitmap 7 f,wmetafile 1,picbmp 1,objemb 0 f,objlink 1 f,objautlink 2 f,objsub 3 f,objpub 4 f,"
           "objicemb 5 f,objhtml 6 f,objocx 7 f,objw 0,objh 0");
  // Old-style numbering and the list table.
  AddProps(m, rtf_sc_Other,
           "pnseclvl 1,pnlvl 1,pnlvlbody 10 f,pnlvlblt 11 f,pnhang 1,pndec 1 f,pnlcltr 2 f,pnucltr 3 f,"
           "pnlcrm 4 f,pnucrm 5 f,pnb 1,pni 1,pnstrike 1,pnul 1,pnuld 1,pnuldash 1,pnuldashd 1,pnuldashdd 1,"
           "pnuldb 1,pnulhair 1,pnulth 1,pnulw 1,pnulwave 1,pnulnone 0 f,pncf 0,pnf 0,pnfs 0,pnindent 0,"
           "pnsp 0,pnql 0 f,pnqr 1 f,pnqc 2 f,pnstart 1,listid 0,listsimple 1,levelstartat 1,levelnfc 0,"
           "leveljc 0,levelold 1,levelindent 0,levelspace 0,levelfollow 0,levellegal 1,levelnorestart 1,"
           "listoverridecount 0,listoverridestartat 1");
  return m;
}

TEST(RtfKeywordTable, Holds384RecordsSortedWithOnlyPnuldTwice) {
  const auto sorted = RTFKeywordsSorted();
  ASSERT_EQ(sorted.size(), 384u);
  ASSERT_EQ(RTFKeywordsInSourceOrder().size(), 384u);
  std::vector<std::string> duplicates;
  // In sorted order equal keywords are neighbours, so comparing each record with the one before
  // finds every repetition. A keyword present three times would be collected twice and fail the
  // comparison below.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    ASSERT_LE(sorted[i - 1].keyword, sorted[i].keyword) << "at " << i;
    if (sorted[i - 1].keyword == sorted[i].keyword) duplicates.emplace_back(sorted[i].keyword);
  }
  EXPECT_EQ(duplicates, std::vector<std::string>{"pnuld"});
}

TEST(RtfKeywordTable, EveryKeywordHasTheListedFields) {
  const auto expected = ExpectedTable();
  // Checked before the comparison because a failed assertion in a list helper does not stop this
  // test; an incomplete transcription would otherwise show up as unexpected keywords.
  ASSERT_EQ(expected.size(), 383u);  // 384 records, one keyword listed twice

  std::set<std::string> inTable;
  // The loop goes over records, not names, so both pnuld records are checked against the one
  // entry: default 1, not forced, rtf_sc_Other.
  for (const TDVRTFSymbol& sym : RTFKeywordsSorted()) {
    const std::string k(sym.keyword);
    inTable.insert(k);
    const auto it = expected.find(k);
    // Has to be fatal, since the iterator is dereferenced next.
    ASSERT_NE(it, expected.end()) << "unexpected keyword " << k;
    const Expected& e = it->second;
    EXPECT_EQ(sym.kind, e.kind) << k;
    EXPECT_EQ(sym.defaultValue, e.defaultValue) << k;
    EXPECT_EQ(sym.useDefault != 0, e.forced) << k;
    EXPECT_EQ(sym.scope, e.scope) << k;
    // Property records have -1 here, because the transcription does not list their action numbers;
    // for them only the range from 0 to 179 is checked below.
    if (e.index >= 0) {
      EXPECT_EQ(sym.index, e.index) << k;
    }
    if (sym.kind == rtf_kk_Prop) {
      EXPECT_GE(sym.index, 0) << k;
      EXPECT_LT(sym.index, 180) << k;
    }
  }
  // The loop has shown that each table keyword is expected. With equal sizes the reverse holds as
  // well: no expected keyword is absent from the table.
  EXPECT_EQ(inTable.size(), expected.size());
}

TEST(RtfKeywordTable, PropertyActionsGroupKeywordsOfOneEffect) {
  // A keyword that is not found gives -1, which no property record may have as its index.
  auto action = [](std::string_view k) {
    const TDVRTFSymbol* s = FindRTFKeyword(k);
    return s ? s->index : -1;
  };
  // The one property action pinned to a number; the checks below only compare actions with each
  // other.
  EXPECT_EQ(action("u"), 61);
  // Style and section-level keywords are property records (their actions run destination actions
  // only where they belong), never destination records.
  for (const char* k : {"s", "cs", "ds", "pnseclvl"}) EXPECT_EQ(FindRTFKeyword(k)->kind, rtf_kk_Prop) << k;
  // Keywords naming one field with different values share an action; different fields do not.
  const std::vector<std::vector<const char*>> families = {
      {"ql", "qr", "qc", "qj"},
      {"ul", "ulnone"},
      {"sub", "super", "nosupersub"},
      {"brdrnone", "brdrs", "brdrdb", "brdroutset"},
      {"row", "nestrow"},
      {"cell", "nestcell"},
      {"clvmgf", "clvmrg"},
      {"clmgf", "clmrg"},
      {"trql", "trqr", "trqc"},
      {"fnil", "froman", "fbidi"},
      {"tldot", "tlth", "tleq"},
  };
  // Holds the action of each family checked so far. A failing insert means that two families share
  // an action, so the families must differ pairwise and not only agree within themselves.
  std::set<std::int32_t> seen;
  for (const auto& family : families) {
    const std::int32_t a = action(family.front());
    for (const char* k : family) EXPECT_EQ(action(k), a) << k;
    EXPECT_TRUE(seen.insert(a).second) << family.front();
  }
  EXPECT_NE(action("li"), action("ri"));
  EXPECT_NE(action("b"), action("i"));
  // Both have the default 6, yet they must have different actions: equal defaults do not make one
  // family.
  EXPECT_NE(action("up"), action("dn"));
}

TEST(RtfKeywordTable, LookupIsCaseSensitiveAndExact) {
  struct Case {
    const char* keyword;
    bool found;
  };
  // Near misses on each side of a real keyword: pa is a prefix of par, listoverridestartatx has
  // one letter too many, and Par and trwwidth differ in case only. The empty string must find
  // nothing.
  const Case cases[] = {
      {"par", true},        {"Par", false},       {"PAR", false},   {"pa", false},      {"pard", true},
      {"trwWidth", true},   {"trwwidth", false},  {"clwWidth", true}, {"foo", false},     {"", false},
      {"listoverridestartatx", false}, {"bkmkend", false}, {"rtf", false}, {"*", true}, {"'", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRTFKeyword(c.keyword) != nullptr, c.found) << c.keyword;
  EXPECT_EQ(FindRTFKeyword("\n")->index, 10);
  // Compares the contents, not the addresses: for pnuld the lookup may return either record. Both
  // must therefore carry the same index, or one of the two passes would fail.
  for (const TDVRTFSymbol& sym : RTFKeywordsInSourceOrder()) {
    const TDVRTFSymbol* found = FindRTFKeyword(sym.keyword);
    ASSERT_NE(found, nullptr) << sym.keyword;
    EXPECT_EQ(found->keyword, sym.keyword);
    EXPECT_EQ(found->index, sym.index) << sym.keyword;
  }
}

// The table starts at byte 0x80, so a byte's entry is at the byte minus 0x80: 0xC4 is at 0x44. The
// first and the last entry are among those checked, which would show a shifted table.
TEST(RtfOemTable, ReplacesTheUpperHalf) {
  EXPECT_EQ(kRTFOemTable[0x00], 0xc7);  // 0x80
  EXPECT_EQ(kRTFOemTable[0x1f], 0x83);  // 0x9F
  EXPECT_EQ(kRTFOemTable[0x44], 0x2d);  // 0xC4
  EXPECT_EQ(kRTFOemTable[0x62], 0xdf);  // 0xE2
  EXPECT_EQ(kRTFOemTable[0x7f], 0xa0);  // 0xFF
}

}  // namespace
}  // namespace pennaro
