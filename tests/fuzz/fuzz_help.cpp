// Any bytes read as the help file give topics the viewer can show: each
// topic's page builds, and looking up any topic number gives a topic or none.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<platform::HelpTopic> topics = platform::parseHelpFile(file);
    for (const platform::HelpTopic& t : topics) {
        const QString html = platform::helpTopicHtml(t);
        if (!html.startsWith(QLatin1String("<h2>"))) std::abort();
    }
    for (int number : {-1, 0, 1, 12, 9999}) {
        const int i = platform::findHelpTopic(topics, number);
        if (topics.empty() ? i != -1 : (i < 0 || i >= int(topics.size()))) std::abort();
    }
    return 0;
}
