#include "platform/help.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>

#include "platform/files.h"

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

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Plinkett Help"));
    auto* lay = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    text_ = new QTextBrowser(this);
    list_->setMaximumWidth(220);
    lay->addWidget(list_);
    lay->addWidget(text_, 1);
    resize(760, 520);
    connect(list_, &QListWidget::currentRowChanged, this, &HelpWindow::showIndex);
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

void QtHelpViewer::show(const QString& helpFile, int topic) {
    if (!window_) {
        window_ = new HelpWindow;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (!window_->open(helpFile, topic)) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace platform
