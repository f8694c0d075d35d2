#include "VXTextWithoutPasswords.h"

#include <gtest/gtest.h>
#include <QtCore/QVariant>

using namespace Qt::StringLiterals;

namespace {

TEST(VXTextWithoutPasswordsTest, LeavesAllElseAsItIs)
{
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {u"http://u:secret@example.org/a?b=c:d@e"_s, u"http://u@example.org/a?b=c:d@e"_s},
        {u"the server has moved to https://u:s:e@c@h:80, and \"x-a+b://:p@h\""_s,
         u"the server has moved to https://u@h:80, and \"x-a+b://@h\""_s},
        {u"http://u:p%40%2F@[::1]:8080"_s, u"http://u@[::1]:8080"_s},
        {u"http://u@example.org:80/"_s, u"http://u@example.org:80/"_s},
        {u"http://example.org:80/x@y"_s, u"http://example.org:80/x@y"_s},
        {u"mailto:a:b@example.org"_s, u"mailto:a:b@example.org"_s},
        {QString(), QString()},
    };
    for (const auto &each : cases)
        EXPECT_EQ(VXTextWithoutPasswords(each.text), each.shown);
    const QVariantMap before{{u"a"_s, QVariantList{cases[0].text, 7}}, {u"b"_s, QStringList{cases[0].text}}};
    const QVariantMap after{{u"a"_s, QVariantList{cases[0].shown, 7}}, {u"b"_s, QVariantList{cases[0].shown}}};
    EXPECT_EQ(VXValueWithoutPasswords(before), QVariant(after));
}

} // namespace
