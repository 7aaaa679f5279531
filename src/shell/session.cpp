#include "shell/session.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/form.h"
#include "platform/input.h"
#include "platform/services.h"
#include "shell/frmmenu.h"
#include "shell/media.h"
#include "shell/options.h"

namespace shell {

RunValues& runValues() {
    static RunValues r;
    return r;
}

namespace {

// Swallows every input event for as long as it lives (it goes with the session).
class InputBlock : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return platform::isUserInput(e); }
};

// A message for the parent, in a box of the program's own name.
void tellParent(const QString& text) { platform::tellParent(text, QStringLiteral("Plinkett")); }

// Every picture and sound is missing: said once, at start, rather than leave
// a parent with silent empty boxes.
void tellNoShippedFolder(const QStringList& lookedIn) {
    QStringList where;
    for (const QString& f : lookedIn) where << QDir::toNativeSeparators(f);
    tellParent(QStringLiteral("Plinkett cannot find its pictures and sounds. It looked in:\n\n%1\n\n"
                              "It will run without them. Start Plinkett from its build folder or install it again.")
                   .arg(where.join(u'\n')));
}

void tellNotSaved(const QString& why) {
    tellParent(
        QStringLiteral("Plinkett could not save its settings:\n\n%1\n\n"
                       "The settings from before stay as they were; the changes made since Plinkett started are lost.")
            .arg(why));
}

// A failed save at an end no parent may be watching goes to the program's log.
void logNotSaved(const QString& why) {
    qWarning().noquote() << "Plinkett could not save its settings:" << why
                         << "(the settings from before stay as they were)";
}

QString settingsPath() { return userFilePath(QString::fromLatin1(kSettingsFileName)); }

}  // namespace

Session::Session(FrmMenu& menu) : menu_(menu) {
    connect(&menu_, &FrmMenu::exitRequested, this, [this] { end(EndedBy::Parent); });
}

void Session::start() { start(QCoreApplication::applicationDirPath()); }

void Session::start(const QString& programDir) {
    // The folders the data is read from: the user's own, then the shipped
    // media beside the program. The current directory plays no part.
    const FolderSearch folders = startFolders(programDir);
    const QFileInfo help(findData(QString::fromLatin1(kHelpFileName)));
    platform::setHelpFile(help.path(), help.fileName());
    // Settings: the user's file, else the shipped first-run values.
    loadSettings(findData(QString::fromLatin1(kSettingsFileName)), options());
    // The praise sounds a right answer plays.
    readPraise();
    menu_.load();
    if (!folders.shippedLookedIn.isEmpty()) tellNoShippedFolder(folders.shippedLookedIn);
}

void Session::end(EndedBy by) {
    if (ended_) {
        // A message box from Exit may still wait for a parent who is gone.
        if (by == EndedBy::Desktop) QCoreApplication::exit(0);
        return;
    }
    ended_ = true;
    menu_.shutDown();
    // Save, into the user folder only.
    QString why;
    const bool saved = saveSettings(settingsPath(), options(), &why);
    // Default pointer.
    setDefaultPointer();
    // A save that failed left the old file whole; the parent hears why (the
    // log, when the desktop ends the run).
    if (!saved) {
        if (by == EndedBy::Parent)
            tellNotSaved(why);
        else
            logNotSaved(why);
    }
    // End. A program that is ending takes no more input: clicks and keys
    // still queued behind a sound would otherwise run their answers (and
    // their sounds) while the services are torn down.
    qApp->installEventFilter(new InputBlock(this));
    QCoreApplication::exit(0);
}

void Session::saveQuietly() {
    QString why;
    if (!saveSettings(settingsPath(), options(), &why)) logNotSaved(why);
}

}  // namespace shell
