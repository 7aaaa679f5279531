#include "platform/help.h"

#include <QApplication>
#include <QFontMetrics>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace platform {

std::vector<HelpTopic> parseHelpFile(const QByteArray& data) {
    std::vector<HelpTopic> topics;
    const QString text = QString::fromUtf8(data);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.isEmpty() || !lines.first().trimmed().startsWith(QLatin1String("PLINKETT HELP"))) return topics;
    static const QRegularExpression head(QStringLiteral("^@topic\\s+(\\d{1,4})\\s*(.*)$"));
    HelpTopic* cur = nullptr;
    QStringList body;
    auto flush = [&] {
        if (cur) cur->body = body.join(u'\n').trimmed();
        body.clear();
    };
    for (int i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = head.match(lines[i]);
        if (m.hasMatch()) {
            flush();
            topics.push_back(HelpTopic{m.captured(1).toInt(), m.captured(2).trimmed(), {}});
            cur = &topics.back();
        } else if (cur) {
            body << lines[i];
        }
    }
    flush();
    return topics;
}

int findHelpTopic(const std::vector<HelpTopic>& topics, int number) {
    for (size_t i = 0; i < topics.size(); ++i)
        if (topics[i].number == number) return int(i);
    return topics.empty() ? -1 : 0;
}

QString helpTopicHtml(const HelpTopic& t) {
    QString html = QStringLiteral("<h2>%1</h2>").arg(t.title.toHtmlEscaped());
    const QStringList paras = t.body.split(QRegularExpression(QStringLiteral("\n\\s*\n")), Qt::SkipEmptyParts);
    for (const QString& para : paras) {
        const QStringList lines = para.split(u'\n');
        bool list = !lines.isEmpty();
        for (const QString& l : lines) list = list && l.trimmed().startsWith(QLatin1String("- "));
        if (list) {
            html += QStringLiteral("<ul>");
            for (const QString& l : lines)
                html += QStringLiteral("<li>%1</li>").arg(l.trimmed().mid(2).toHtmlEscaped());
            html += QStringLiteral("</ul>");
        } else {
            html += QStringLiteral("<p>%1</p>").arg(lines.join(u' ').toHtmlEscaped());
        }
    }
    return html;
}

// A dialog-type window: transient for its owner, so the window manager keeps
// it over the owner; not modal, so the owner stays usable beside it.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Dialog) {
    setWindowTitle(QStringLiteral("Plinkett Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(makeFont(FontSpec{QStringLiteral("Arial"), kBodyPoints, false}));
    setCursor(Qt::ArrowCursor);
    auto* lay = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    text_ = new QTextBrowser(this);
    lay->addWidget(list_);
    lay->addWidget(text_, 1);
    placeOverOwner();
    connect(list_, &QListWidget::currentRowChanged, this, &HelpWindow::showIndex);
    if (owner) owner->installEventFilter(this);
}

HelpWindow::~HelpWindow() { arrowPointer(false); }

int HelpWindow::listWidth() const {
    // Every title on one line, with a little room either side.
    const QFontMetrics fm(font());
    return std::max(list_->sizeHintForColumn(0), 0) + 2 * list_->frameWidth() + 2 * fm.averageCharWidth();
}

QSize HelpWindow::comfortableSize() const {
    // The whole list of topics, neither scrolled sideways nor down, and beside
    // it a paragraph of the body type: some 45 characters a line, 12 lines.
    const QFontMetrics fm(font());
    const int frame = 2 * list_->frameWidth();
    const int rowHeight = list_->count() > 0 ? std::max(list_->sizeHintForRow(0), fm.height()) : fm.height();
    const int listHeight = std::max(list_->count(), 1) * rowHeight + frame;
    const QMargins m = layout()->contentsMargins();
    const int gaps = m.left() + m.right() + layout()->spacing();
    const int textWidth = 45 * fm.averageCharWidth() + 2 * text_->frameWidth() +
                          text_->verticalScrollBar()->sizeHint().width() + 2 * int(text_->document()->documentMargin());
    const int height = std::max(listHeight, 12 * fm.lineSpacing() + 2 * text_->frameWidth());
    return QSize(listWidth() + textWidth + gaps, height + m.top() + m.bottom());
}

void HelpWindow::placeOverOwner() {
    // 760 x 520 pixels at 96 dpi scaled with the type, or half of what it is
    // centred on when that is more, and never less than comfortable, however
    // small the window that asked: only the screen bounds it.
    const Screen& s = Screen::instance();
    const QRect screen(0, 0, s.widthPx(), s.heightPx());
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry() : screen;
    const QSize least = comfortableSize().boundedTo(screen.size());
    const int w = std::min(std::max({s.toPx(760 * 15), area.width() / 2, least.width()}), screen.width());
    const int h = std::min(std::max({s.toPx(520 * 15), area.height() / 2, least.height()}), screen.height());
    list_->setMinimumWidth(listWidth());
    list_->setMaximumWidth(std::max(listWidth(), w * 3 / 10));
    setMinimumSize(least);
    resize(w, h);
    // Centred over what it belongs to, and wholly on the screen, its frame
    // too once the window system has told its size.
    const QSize frame = frameGeometry().size() - geometry().size();
    QRect r(QPoint(0, 0), size() + frame);
    r.moveCenter(area.center());
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - r.height())));
    move(r.topLeft());
}

bool HelpWindow::eventFilter(QObject* o, QEvent* e) {
    // The owner hidden (its window left): the help for it goes too.
    if (o == parentWidget() && e->type() == QEvent::Hide) hide();
    return QWidget::eventFilter(o, e);
}

bool HelpWindow::event(QEvent* e) {
    // The program's pointer (the finger) is an application-wide override:
    // over the help the arrow is put in front of it, and taken away again.
    switch (e->type()) {
    case QEvent::Enter: arrowPointer(true); break;
    case QEvent::Leave:
    case QEvent::Hide: arrowPointer(false); break;
    case QEvent::KeyPress:
        // Escape closes the help, as it does a dialog: a parent reading it
        // needs no window manager's close button to get back.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::event(e);
}

void HelpWindow::arrowPointer(bool on) {
    // Without a program pointer there is nothing to put the arrow in front of.
    if (on == arrow_ || (on && !QGuiApplication::overrideCursor())) return;
    arrow_ = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

bool HelpWindow::open(const QString& helpFile, int topic) {
    topics_ = parseHelpFile(readWholeFile(helpFile));
    const int i = findHelpTopic(topics_, topic);
    if (i < 0) return false;
    list_->blockSignals(true);
    list_->clear();
    for (const HelpTopic& t : topics_) list_->addItem(t.title);
    list_->blockSignals(false);
    list_->setCurrentRow(i);
    showIndex(i);
    return true;
}

int HelpWindow::currentTopic() const {
    const int i = list_->currentRow();
    return i >= 0 && i < int(topics_.size()) ? topics_[i].number : 0;
}

void HelpWindow::showIndex(int i) {
    if (i < 0 || i >= int(topics_.size())) return;
    text_->setHtml(helpTopicHtml(topics_[i]));
}

QWidget* askingWindow() {
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    QWidget* w = QApplication::activeWindow();
    // Help asked for from the help itself belongs to the help's owner.
    while (w && qobject_cast<HelpWindow*>(w)) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}

void QtHelpViewer::show(const QString& helpFile, int topic) { showFor(askingWindow(), helpFile, topic); }

void QtHelpViewer::showFor(QWidget* owner, const QString& helpFile, int topic) {
    if (owner) owner = owner->window();
    if (window_ && window_->parentWidget() != owner) delete window_;
    if (!window_) window_ = new HelpWindow(owner);
    if (!window_->open(helpFile, topic)) return;
    window_->placeOverOwner();
    window_->show();
    // Shown, the window knows its frame: placed again with it.
    window_->placeOverOwner();
    window_->raise();
    window_->activateWindow();
}

}  // namespace platform
