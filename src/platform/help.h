#pragma once
// The program's help file and its viewer.
//
// The file is UTF-8 text. Its first line is "PLINKETT HELP 1"; each topic
// starts with a line "@topic N Title" (N a number) and runs to the next such
// line. A blank line separates paragraphs; lines starting with "- " are list
// items. Anything before the first topic is ignored.
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/services.h"

class QListWidget;
class QTextBrowser;

namespace platform {

struct HelpTopic {
    int number = 0;
    QString title;
    QString body;  // plain text as written in the file
};

// Topics in file order; an unrecognised file gives none.
std::vector<HelpTopic> parseHelpFile(const QByteArray& data);
// Index into `topics` of topic `number`; the first topic when there is none
// with that number; -1 when there are no topics.
int findHelpTopic(const std::vector<HelpTopic>& topics, int number);
// The topic's body as simple HTML for the viewer.
QString helpTopicHtml(const HelpTopic& t);

// The help window: the list of topics beside the chosen topic's text.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // False (and nothing shown) when the file is missing or has no topics.
    bool open(const QString& helpFile, int topic);
    int currentTopic() const;
    const std::vector<HelpTopic>& topics() const { return topics_; }

private:
    void showIndex(int i);
    std::vector<HelpTopic> topics_;
    QListWidget* list_;
    QTextBrowser* text_;
};

// The real help service: one help window, reused.
class QtHelpViewer : public HelpViewer {
public:
    void show(const QString& helpFile, int topic) override;
    HelpWindow* window() const { return window_; }

private:
    HelpWindow* window_ = nullptr;
};

}  // namespace platform
