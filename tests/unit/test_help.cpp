/*
 * Checks the help text from file to screen: parseHelpFile splits the bytes into numbered topics,
 * findHelpTopic picks one, helpTopicHtml renders it, and HelpWindow and QtHelpViewer show it. Most
 * tests share one fixture file, whose topics are numbered 1, 3, 8 and 12, so a topic's number and
 * its place in the list differ. The window tests create Qt widgets and need a QApplication to
 * exist first.
 */
#include <QFile>
#include <QListWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "platform/help.h"

using platform::HelpTopic;

namespace {

const QString kHelpFile = QStringLiteral(PLINKETT_TEST_DATA "/help/plinkett.hlp");

// A file that cannot be opened gives empty bytes, not a failure here; the first test asserts that
// there is something to parse.
QByteArray fixture() {
    QFile f(kHelpFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds the text pane by its type, so the window must keep a QTextBrowser among its children.
// Without one the text is empty and the checks on it fail.
QString shownText(platform::HelpWindow& w) {
    auto* text = w.findChild<QTextBrowser*>();
    return text ? text->toPlainText() : QString();
}

}  // namespace

TEST(HelpFile, TopicsInFileOrderWithTheirBodies) {
    const QByteArray crlf = fixture();
    ASSERT_FALSE(crlf.isEmpty());
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    for (const QByteArray& data : {crlf, lf}) {
        const std::vector<HelpTopic> t = platform::parseHelpFile(data);
        // Stops the test here on a wrong count, since the lines below index up to t[3].
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0].number, 1);
        EXPECT_EQ(t[0].title, QStringLiteral("Letters"));
        EXPECT_EQ(t[0].body, QStringLiteral("Click a letter to hear its name.\n\n- Browse mode shows every letter.\n"
                                            "- Quiz mode asks for one."));
        EXPECT_EQ(t[1].number, 3);
        EXPECT_EQ(t[2].number, 8);
        EXPECT_EQ(t[2].title, QStringLiteral("Doodle"));
        EXPECT_EQ(t[2].body, QStringLiteral("Draw with the mouse.\nType letters."));
        EXPECT_EQ(t[3].number, 12);
        EXPECT_EQ(t[3].title, QStringLiteral("Peek-a-Boo editor"));
        // A topic without any text still counts as a topic.
        EXPECT_EQ(t[3].body, QString());
    }
}

TEST(HelpFile, OtherFilesHaveNoTopics) {
    // The second and third cases hold a well-formed topic line, so it is the absent or foreign
    // first line that rules them out. The fourth starts correctly, but its topic line has no
    // readable number.
    const QByteArray cases[] = {
        QByteArray(),
        "@topic 1 Letters\nno header line\n",
        "SOME OTHER HELP\n@topic 1 Letters\n",
        QByteArray("PLINKETT HELP 1\n@topic \xff\xfe\0\n", 24),
        QByteArray(5000, '\0'),
    };
    for (const QByteArray& data : cases) {
        const std::vector<HelpTopic> t = platform::parseHelpFile(data);
        EXPECT_TRUE(t.empty()) << data.left(20).toStdString();
    }
}

TEST(HelpFile, TopicLookupFallsBackToTheFirstTopic) {
    const std::vector<HelpTopic> t = platform::parseHelpFile(fixture());
    // The result is an index, not a topic number: topic 8 is third in the file and gives 2. An
    // empty list gives -1, which must not be used as an index.
    EXPECT_EQ(platform::findHelpTopic(t, 8), 2);
    EXPECT_EQ(platform::findHelpTopic(t, 12), 3);
    EXPECT_EQ(platform::findHelpTopic(t, 5), 0);
    EXPECT_EQ(platform::findHelpTopic({}, 1), -1);
}

TEST(HelpFile, HtmlKeepsTheTextAsTextAndMakesLists) {
    const std::vector<HelpTopic> t = platform::parseHelpFile(fixture());
    const QString colors = platform::helpTopicHtml(t[1]);
    // The ampersand of the text is escaped once, and those of the new entities are not escaped
    // again.
    EXPECT_TRUE(colors.contains(QStringLiteral("&lt;b&gt;box&lt;/b&gt; &amp; listen"))) << colors.toStdString();
    EXPECT_FALSE(colors.contains(QStringLiteral("<b>")));
    const QString letters = platform::helpTopicHtml(t[0]);
    EXPECT_TRUE(letters.contains(QStringLiteral("<li>Browse mode shows every letter.</li>"))) << letters.toStdString();
    // Lines of one paragraph run together.
    EXPECT_TRUE(platform::helpTopicHtml(t[2]).contains(QStringLiteral("<p>Draw with the mouse. Type letters.</p>")));
}

TEST(HelpWindow, OpensAtTheTopicAndFollowsTheList) {
    platform::HelpWindow w;
    ASSERT_TRUE(w.open(kHelpFile, 8));
    EXPECT_EQ(w.currentTopic(), 8);
    EXPECT_TRUE(shownText(w).contains(QStringLiteral("Draw with the mouse.")));
    auto* list = w.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Colors"));
    // Changing the row signals the window directly, so the new topic can be checked without
    // running an event loop.
    list->setCurrentRow(0);
    EXPECT_EQ(w.currentTopic(), 1);
    EXPECT_TRUE(shownText(w).contains(QStringLiteral("Click a letter")));

    // A topic the file lacks opens the first; no file opens nothing.
    ASSERT_TRUE(w.open(kHelpFile, 5));
    EXPECT_EQ(w.currentTopic(), 1);
    platform::HelpWindow empty;
    EXPECT_FALSE(empty.open(QStringLiteral(PLINKETT_TEST_DATA "/help/missing.hlp"), 1));
    // Zero stands for no topic, as nothing was loaded.
    EXPECT_EQ(empty.currentTopic(), 0);
}

TEST(HelpWindow, TheViewerShowsOneReusedWindowAndNothingForAMissingFile) {
    platform::QtHelpViewer viewer;
    viewer.show(QStringLiteral(PLINKETT_TEST_DATA "/help/missing.hlp"), 3);
    // Either outcome is accepted: no window made at all, or one that stays hidden.
    EXPECT_TRUE(viewer.window() == nullptr || !viewer.window()->isVisible());
    viewer.show(kHelpFile, 3);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
    EXPECT_EQ(viewer.window()->currentTopic(), 3);
    platform::HelpWindow* first = viewer.window();
    viewer.show(kHelpFile, 12);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_EQ(viewer.window()->currentTopic(), 12);
    // Deleted before the viewer goes out of scope, so the viewer is destroyed with its window
    // already gone.
    delete viewer.window();
}
