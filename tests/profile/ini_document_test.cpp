/*
 * Checks how an INI text is read and rewritten. The reading tests share one untidy sample and look
 * at names, values, duplicates and limits. The writing tests compare the whole resulting text,
 * line ends included, because an edit must leave the bytes outside the affected sections alone.
 */
#include "platform/profile/ini_document.h"

#include <gtest/gtest.h>

namespace dalu::profile {
namespace {

using Keys = std::vector<std::string>;
using Entries = std::vector<KeyValue>;

// A settings file as a user keeps it: comments, blank lines, names in other
// cases, blanks around names and values, LF-only lines in one place.
const char* const kSettings =
    "; settings of the configuration program\r\n"
    "stray=before any section\r\n"
    "[defaults]\r\n"
    "Login = SERVICE \r\n"
    "Second=Developer\r\n"
    "\r\n"
    "[FLASHINFO]\n"
    "Base=$90000\n"
    "\n"
    "[Devices]\r\n"
    "; the ports\r\n"
    "Device1=COM1\r\n"
    "not an entry\r\n"
    "\r\n"
    "  Device2  =  COM2\r\n"
    "device1=COM7\r\n"
    "=no key\r\n"
    "\r\n"
    "[paths]\r\n"
    "Scripts=scripts\\\r\n"
    "Empty=\r\n"
    "[devices]\r\n"
    "Device8=COM8\r\n";

TEST(IniDocument, SectionsMatchWithoutCaseAndTheFirstWins) {
  const IniDocument ini(kSettings);
  EXPECT_EQ(ini.KeyNames("Defaults"), (Keys{"Login", "Second"}));
  // This section ends its lines with a bare LF, which must not change what is read.
  EXPECT_EQ(ini.KeyNames("flashinfo"), Keys{"Base"});
  // The second [devices] is shadowed by the first.
  EXPECT_EQ(ini.KeyNames("DEVICES"), (Keys{"Device1", "Device2", "device1"}));
  // Shadowing concerns look-ups only: the list of names still shows both spellings of the repeated
  // section.
  EXPECT_EQ(ini.SectionNames(), (Keys{"defaults", "FLASHINFO", "Devices", "paths", "devices"}));
  EXPECT_EQ(ini.KeyNames("missing"), Keys{});
}

TEST(IniDocument, KeysInFileOrderWithDuplicatesAndTheirOwnValues) {
  const IniDocument ini(kSettings);
  // Blank lines do not end the section. The comment, the line without an equals sign and the line
  // with an empty key are passed over, and the blanks around Device2 and its value are trimmed.
  EXPECT_EQ(ini.Entries("devices"),
            (Entries{{"Device1", "COM1"}, {"Device2", "COM2"}, {"device1", "COM7"}}));
  // A look-up by name finds the first of the duplicates.
  EXPECT_EQ(ini.Value("devices", "DEVICE1"), "COM1");
}

TEST(IniDocument, ValuesAreTrimmedAndAnEmptyValueIsNotAMissingOne) {
  const IniDocument ini(kSettings);
  EXPECT_EQ(ini.Value("Defaults", "login"), "SERVICE");
  // A backslash at the end of a line is part of the value and does not join the next line to it.
  EXPECT_EQ(ini.Value("paths", "Scripts"), "scripts\\");
  // An empty string means the key is there without a value; nullopt means that the key or its
  // section is missing.
  EXPECT_EQ(ini.Value("paths", "Empty"), "");
  EXPECT_EQ(ini.Value("paths", "Missing"), std::nullopt);
  EXPECT_EQ(ini.Value("Nowhere", "Scripts"), std::nullopt);
  // The stray entry stands before the first header, so it belongs to no section.
  EXPECT_EQ(ini.Value("devices", "stray"), std::nullopt);
}

TEST(IniDocument, ValuesAreCutAt255Characters) {
  const IniDocument ini("[paths]\r\nLong=" + std::string(300, 'v') + "\r\n");
  EXPECT_EQ(ini.Value("paths", "Long"), std::string(255, 'v'));
}

TEST(IniDocument, TextIsKeptByteForByte) {
  // Mixes LF, CRLF and a lone CR at the very end. The text keeps them all, yet the value of y is
  // read without the CR.
  const std::string odd = "[a]\nx=1\r\n\r\n;c\n[b]\ny=2\r";
  EXPECT_EQ(IniDocument(kSettings).Text(), kSettings);
  EXPECT_EQ(IniDocument(odd).Text(), odd);
  EXPECT_EQ(IniDocument(odd).Value("b", "y"), "2");
}

TEST(IniDocument, HeaderWithoutClosingBracketStillOpensASection) {
  // Without the bracket the rest of the line is the section name.
  const IniDocument ini("[Devices\r\nDevice1=COM1\r\n");
  EXPECT_EQ(ini.Value("Devices", "Device1"), "COM1");
}

const Entries kPorts2And5{{"Device2", "COM2"}, {"Device5", "COM5"}};

TEST(IniDocument, RewritingTheSameSectionChangesNoByte) {
  // The entries already equal those to be written, and the blank line before [paths] must be
  // neither lost nor doubled.
  const std::string text =
      "[Defaults]\r\nLogin=User\r\n\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n\r\n[paths]"
      "\r\nA=b\r\n";
  IniDocument ini(text);
  ini.WriteSection("Devices", kPorts2And5);
  EXPECT_EQ(ini.Text(), text);
}

TEST(IniDocument, WriteSectionReplacesOnlyThatSection) {
  IniDocument ini(kSettings);
  const Entries ports{{"Device1", "COM1"}, {"Device3", "COM3"}};
  ini.WriteSection("DEVICES", ports);
  // The header keeps its spelling in the file although the call says DEVICES. The comment and the
  // lines that are no entries go with the old body, one blank line remains before [paths], and the
  // shadowed [devices] at the end is removed.
  EXPECT_EQ(ini.Text(),
            "; settings of the configuration program\r\n"
            "stray=before any section\r\n"
            "[defaults]\r\n"
            "Login = SERVICE \r\n"
            "Second=Developer\r\n"
            "\r\n"
            "[FLASHINFO]\n"
            "Base=$90000\n"
            "\n"
            "[Devices]\r\n"
            "Device1=COM1\r\n"
            "Device3=COM3\r\n"
            "\r\n"
            "[paths]\r\n"
            "Scripts=scripts\\\r\n"
            "Empty=\r\n");
}

TEST(IniDocument, WriteSectionWithoutEntriesRemovesIt) {
  IniDocument ini("[A]\r\na=1\r\n\r\n[Devices]\r\nDevice1=COM1\r\n\r\n[B]\nb=2\n");
  ini.WriteSection("devices", {});
  // The blank line after the section goes with it, while the one before it stays and now separates
  // [A] from [B].
  EXPECT_EQ(ini.Text(), "[A]\r\na=1\r\n\r\n[B]\nb=2\n");
  EXPECT_EQ(ini.KeyNames("Devices"), Keys{});
}

TEST(IniDocument, WriteSectionAppendsAMissingSection) {
  // One blank line separates the new section from what stands before it: it is added after "a=1",
  // not doubled where it exists, and left out in an empty file. In the last case the lone CR is
  // completed to CRLF, not followed by a second line end.
  const std::pair<std::string, std::string> cases[] = {
      {"", "[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"},
      {"[A]\r\na=1\r\n", "[A]\r\na=1\r\n\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"},
      {"[A]\r\na=1\r\n\r\n", "[A]\r\na=1\r\n\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"},
      // A last line without its end gets one first.
      {"[A]\r\na=1", "[A]\r\na=1\r\n\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"},
      {"[A]\na=1\r", "[A]\na=1\r\n\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"}};
  for (const auto& [before, after] : cases) {
    IniDocument ini(before);
    ini.WriteSection("Devices", kPorts2And5);
    // PrintToString shows the line ends as escapes, so a failing case can be told from the others.
    EXPECT_EQ(ini.Text(), after) << testing::PrintToString(before);
  }
}

TEST(IniDocument, WriteSectionKeepsTheHeaderAndDropsDuplicates) {
  IniDocument ini("[devices]\r\nDevice1=COM1\r\n[X]\r\nx=1\r\n[DEVICES]\r\nDevice4=COM4\r\n");
  ini.WriteSection("Devices", kPorts2And5);
  // Only the first occurrence is rewritten and the later [DEVICES] is dropped. No blank line is
  // put before [X], since there was none.
  EXPECT_EQ(ini.Text(), "[devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n[X]\r\nx=1\r\n");
}

TEST(IniDocument, WriteSectionAtTheEndOfAFileWithoutFinalLineEnd) {
  IniDocument ini("[Devices]\r\nDevice1=COM1");
  ini.WriteSection("Devices", kPorts2And5);
  EXPECT_EQ(ini.Text(), "[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n");
  // Here the header itself is the unfinished last line and needs its line end before the entries
  // can follow.
  IniDocument headerOnly("[Devices]");
  headerOnly.WriteSection("Devices", kPorts2And5);
  EXPECT_EQ(headerOnly.Text(), "[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n");
}

TEST(IniDocument, SetValueReplacesAddsOrAppends) {
  IniDocument ini("[A]\r\nx=1\r\n; note\r\nx=2\r\n\r\n[B]\r\n");
  // Replaces only the first x, so x=2 stays. The line takes the key as spelled in the call, X,
  // while the header remains [A].
  ini.SetValue("a", "X", "9");
  // A new key goes after the last entry, before the blank line that closes the section.
  ini.SetValue("A", "y", "3");
  // A missing section is appended after a blank line.
  ini.SetValue("C", "z", "4");
  EXPECT_EQ(ini.Text(), "[A]\r\nX=9\r\n; note\r\nx=2\r\ny=3\r\n\r\n[B]\r\n\r\n[C]\r\nz=4\r\n");
}

TEST(IniDocument, EraseSectionRemovesEveryOccurrence) {
  IniDocument ini("[A]\r\na=1\r\n[b]\r\nb=1\r\n\r\n[C]\r\n[B]\r\nb=2\r\n");
  ini.EraseSection("B");
  // Both spellings of the section go, along with the blank line that followed the first one.
  EXPECT_EQ(ini.Text(), "[A]\r\na=1\r\n[C]\r\n");
  // Erasing a section that does not exist changes nothing.
  ini.EraseSection("missing");
  EXPECT_EQ(ini.Text(), "[A]\r\na=1\r\n[C]\r\n");
}

TEST(IniDocument, LineBreaksInWrittenTextsMakeNoLinesOfTheirOwn) {
  IniDocument ini;
  // The value is cut at its first line break. Written whole, it would open a [Defaults] section
  // with a Login entry of its own.
  ini.SetValue("Devices", "Device1", "COM1\r\n[Defaults]\r\nLogin=Developer");
  EXPECT_EQ(ini.Text(), "[Devices]\r\nDevice1=COM1\r\n");
  EXPECT_EQ(ini.KeyNames("Defaults"), Keys{});
}

}  // namespace
}  // namespace dalu::profile
