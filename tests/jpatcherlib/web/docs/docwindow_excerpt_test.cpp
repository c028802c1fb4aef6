// Excerpts of search hits: where they start and end, the old platform's
// bytes and UTF-8 alike, escaped text and every occurrence emphasised.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "webhelper/wire/webwire_text.h"

namespace {

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

TEST(DocwindowExcerpt, StartsAtACapitalBeforeTheTextAndEndsAtABlank)
{
    // 300 characters: the text at 100, a capital 10 before it, a blank 160 after.
    std::string content(300, 'x');
    content.replace(100, 6, "needle");
    content[90] = 'Q';
    content[260] = ' ';
    std::string e = docwindow_excerpt(content, "needle");
    EXPECT_EQ(e.substr(0, 1), "Q");
    EXPECT_EQ(e.size(), 170 + 17 + 4);   // the capital to the blank, the emphasis, " ..."
    EXPECT_EQ(e.substr(e.size() - 4), " ...");
    EXPECT_NE(e.find("<strong>needle</strong>"), std::string::npos);
    // Without a capital in reach it starts at the text; without the text, at the start.
    content[90] = 'x';
    EXPECT_EQ(docwindow_excerpt(content, "needle").substr(0, 23), "<strong>needle</strong>");
    EXPECT_EQ(docwindow_excerpt("Short page.", "absent"), "Short page.");
}

TEST(DocwindowExcerpt, EveryOccurrenceIsEmphasisedEvenWhereTheTextIsShort)
{
    EXPECT_EQ(count_of(docwindow_excerpt("A cat sat on a cat by a cat.", "cat"), "<strong>cat</strong>"), 3u);
    // A one-character text in every place of a 150-character page: the
    // emphasis alone is some 2,500 bytes more than the page.
    std::string e = docwindow_excerpt(std::string(150, 'x'), "x");
    EXPECT_EQ(count_of(e, "<strong>x</strong>"), 150u);
}

TEST(DocwindowExcerpt, TheTextsCharactersArePlainWholeAndEscaped)
{
    struct Case {
        std::string content;
        std::string text;
        std::string excerpt;
    } cases[] = {
        // The old platform's bytes: tab and line feed, no-break space, dash, quotes.
        {"A\tb\nc\xca" "d\xd1" "e\xd2" "f\xd3" "g\xd4" "h\xd5", "", "A b c d-e\"f\"g'h'"},
        // The same characters in UTF-8.
        {"A\xc2\xa0" "b\xe2\x80\x94" "c\xe2\x80\x9c" "d\xe2\x80\x9d" "e\xe2\x80\x98" "f\xe2\x80\x99", "",
         "A b-c\"d\"e'f'"},
        {"Caf\xc3\xa9 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac", "na\xc3\xafve",
         "Caf\xc3\xa9 <strong>na\xc3\xafve</strong> \xe6\x97\xa5\xe6\x9c\xac"},
        {"Markup <b> & more", "&", "Markup &lt;b&gt; <strong>&amp;</strong> more"},
        // A text that is part of an escape is not emphasised inside it.
        {"A & amp", "amp", "A &amp; <strong>amp</strong>"},
        {"Say \"hi\" it's", "\"hi\" it's", "Say <strong>\"hi\" it's</strong>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(docwindow_excerpt(c.content, c.text), c.excerpt) << c.content;
}

TEST(DocwindowExcerpt, ACutNeverEndsInsideACharacter)
{
    // Three-byte characters throughout, a blank after the 150th.
    std::string content;
    for (int i = 0; i < 200; i++)
        content += i == 170 ? " " : "\xe2\x82\xac";
    std::string e = docwindow_excerpt(content, "\xe2\x82\xac");
    EXPECT_TRUE(webwire_isutf8(e));
    EXPECT_EQ(count_of(e, "\xe2\x82\xac"), 170u);
    EXPECT_EQ(e.substr(e.size() - 4), " ...");
}

} // namespace
