// The art cache: what it gives back must be what drawing gives, and a
// truncated, damaged, foreign or stale cache file is drawn anew, never misread.
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/artcache.h"

namespace {

QImage drawn(const platform::Picture& p, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    p.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

const std::vector<platform::ArtJob> kJobs = {
    {QStringLiteral(":/shell/menu/button1.svg"), QSize(64, 48)},
    {QStringLiteral(":/no/such/picture.svg"), QSize(10, 10)},
    {QStringLiteral(":/shell/menu/title0.svg"), QSize(20, 30)},
};

}  // namespace

TEST(ArtCache, CachedPicturesMatchFreshlyDrawnOnesAndBadFilesAreRedrawn) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/menu.art"));
    const std::vector<platform::Picture> fresh = platform::drawArt(kJobs, QString());
    ASSERT_EQ(fresh.size(), kJobs.size());
    EXPECT_FALSE(fresh[0].isNull());
    EXPECT_TRUE(fresh[1].isNull()) << "a missing resource is a null picture";
    const QImage reference = drawn(fresh[0], kJobs[0].size);
    const QImage lastReference = drawn(fresh[2], kJobs[2].size);

    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"no cache file yet", [] {}},
        {"a cache file written by the first draw", [] {}},
        {"a truncated file",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(f.size() / 2);
         }},
        {"one byte in a hundred of the pixels flipped",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray d = f.readAll();
             for (qsizetype i = 64; i < d.size(); i += 100) d[i] = char(~d[i]);
             f.seek(0);
             f.write(d);
         }},
        {"one bit flipped in the last image only (the images are checked apart)",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(f.size() - 7));
             char b = 0;
             ASSERT_TRUE(f.getChar(&b));
             ASSERT_TRUE(f.seek(f.size() - 7));
             ASSERT_TRUE(f.putChar(char(b ^ 0x10)));
         }},
        {"a foreign file",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not an art cache");
         }},
    };
    for (const Case& c : cases) {
        c.damage();
        const std::vector<platform::Picture> got = platform::drawArt(kJobs, file);
        ASSERT_EQ(got.size(), kJobs.size()) << c.what;
        EXPECT_TRUE(got[1].isNull()) << c.what;
        EXPECT_EQ(drawn(got[0], kJobs[0].size), reference) << c.what;
        EXPECT_EQ(drawn(got[2], kJobs[2].size), lastReference) << c.what;
        EXPECT_TRUE(QFile::exists(file)) << c.what;
    }
    // Other sizes are other art: the file is replaced, not misread.
    const std::vector<platform::Picture> before = platform::drawArt(kJobs, file);
    std::vector<platform::ArtJob> bigger = kJobs;
    bigger[0].size = QSize(128, 96);
    const std::vector<platform::Picture> got = platform::drawArt(bigger, file);
    EXPECT_EQ(got[0].image().size(), QSize(128, 96));
    // A picture that could not be drawn leaves no cache behind: a later run
    // able to draw it must not find it blank.
    const QString broken = dir.filePath(QStringLiteral("broken.svg"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const QString brokenCache = dir.filePath(QStringLiteral("broken.art"));
    std::vector<platform::ArtJob> withBroken = kJobs;
    withBroken.push_back({broken, QSize(16, 16)});
    EXPECT_TRUE(platform::drawArt(withBroken, brokenCache).back().isNull());
    EXPECT_FALSE(QFile::exists(brokenCache));
    // Pictures read from the old file keep their pixels once it is replaced
    // and gone (they may use the file's pages where it was mapped).
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(drawn(before[0], kJobs[0].size), reference);
    EXPECT_EQ(drawn(before[2], kJobs[2].size), lastReference);
}
