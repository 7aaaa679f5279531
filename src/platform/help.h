#pragma once
// The program's help file and its viewer.
//
// The file is UTF-8 text. Its first line is "PLINKETT HELP 1"; each topic
// starts with a line "@topic N Title" (N a number) and runs to the next such
// line. A blank line separates paragraphs; lines starting with "- " are list
// items. Anything before the first topic is ignored.
#include <QByteArray>
#include <QPointer>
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

// The help window: the list of topics beside the chosen topic's text, in
// type a parent reads comfortably (12 pt at the screen's scale), with the
// arrow pointer over it whatever pointer the program shows elsewhere.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Owned by `owner` (the window that asked for help): it stays in front of
    // it, is usable while it runs modally, and closes when it is hidden.
    explicit HelpWindow(QWidget* owner = nullptr);
    ~HelpWindow() override;
    // False (and nothing shown) when the file is missing or has no topics.
    bool open(const QString& helpFile, int topic);
    int currentTopic() const;
    const std::vector<HelpTopic>& topics() const { return topics_; }
    // Size and place: centred over the owner (else the screen), at least
    // comfortableSize() (as far as the screen allows), on the screen.
    void placeOverOwner();
    // The least size that shows the whole list of topics and a paragraph.
    QSize comfortableSize() const;

    static constexpr double kBodyPoints = 12;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showIndex(int i);
    void arrowPointer(bool on);
    int listWidth() const;
    std::vector<HelpTopic> topics_;
    QListWidget* list_;
    QTextBrowser* text_;
    bool arrow_ = false;
};

// The window help and messages belong to: the modal window running, else
// the active window (nullptr when there is none).
QWidget* askingWindow();

// The real help service: one help window, owned by the window that asked.
class QtHelpViewer : public HelpViewer {
public:
    void show(const QString& helpFile, int topic) override;
    // The same, for a given owner.
    void showFor(QWidget* owner, const QString& helpFile, int topic);
    HelpWindow* window() const { return window_; }

private:
    QPointer<HelpWindow> window_;
};

}  // namespace platform
