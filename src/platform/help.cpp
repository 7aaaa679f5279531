#include "platform/help.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>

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
            for (const QString& l : lines) html += QStringLiteral("<li>%1</li>").arg(l.trimmed().mid(2).toHtmlEscaped());
            html += QStringLiteral("</ul>");
        } else {
            html += QStringLiteral("<p>%1</p>").arg(lines.join(u' ').toHtmlEscaped());
        }
    }
    return html;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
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

void HelpWindow::placeOverOwner() {
    // 760 x 520 pixels at 96 dpi scaled with the type, or half of what it is
    // centred on when that is more; never more than nine tenths of it.
    const Screen& s = Screen::instance();
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry() : QRect(0, 0, s.widthPx(), s.heightPx());
    const int w = std::min(std::max(s.toPx(760 * 15), area.width() / 2), area.width() * 9 / 10);
    const int h = std::min(std::max(s.toPx(520 * 15), area.height() / 2), area.height() * 9 / 10);
    list_->setMaximumWidth(std::max(80, w * 3 / 10));
    resize(std::max(200, w), std::max(150, h));
    QRect r(QPoint(0, 0), size());
    r.moveCenter(area.center());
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
    window_->raise();
    window_->activateWindow();
}

}  // namespace platform
