#include "VXPluginFeed.h"
#include "VXPropertyList.h"
#include "VXTesting.h"

#include <QtCore/QProcess>

using namespace Qt::StringLiterals;

namespace {

class VXPluginFeedTest : public VXHomeTest
{
protected:
    QByteArray openssl(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"openssl"_s, arguments);
        EXPECT_TRUE(process.waitForFinished() && process.exitCode() == 0)
            << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    QByteArray makeKey(const QString &algorithm) { return openssl({u"genpkey"_s, u"-algorithm"_s, algorithm}); }

    const VXPluginFeed feed{.identifier = u"org.example.ü"_s,
                            .version = u"2010.1"_s,
                            .url = u"https://example.org/a%20b.zip?x=1"_s,
                            .size = 7,
                            .sha256 = QByteArray(32, '\xAB')};
};

TEST_F(VXPluginFeedTest, SignaturesAreThoseOfOpenSSLAndHoldForEveryValue)
{
    const QByteArray key = makeKey(u"ed25519"_s);
    VXPluginFeed made = feed;
    ASSERT_TRUE(made.sign(key));
    const QByteArray publicKey = VXPluginFeed::publicKeyOf(key).value_or(QByteArray());
    EXPECT_TRUE(made.isSignedBy(publicKey));

    const QString text = writeFile(u"text"_s, made.signedText());
    const QString signature = writeFile(u"signature"_s, made.signature);
    openssl({u"pkeyutl"_s, u"-verify"_s, u"-rawin"_s, u"-inkey"_s, writeFile(u"key.pem"_s, key), u"-in"_s, text,
             u"-sigfile"_s, signature});
    EXPECT_EQ(openssl({u"pkey"_s, u"-in"_s, path(u"key.pem"_s), u"-pubout"_s, u"-outform"_s, u"DER"_s}).right(32),
              publicKey);

    const VXPluginFeed read = VXPluginFeed::fromData(made.data()).value_or(feed);
    EXPECT_TRUE(read.isSignedBy(publicKey));
    EXPECT_FALSE(feed.isSignedBy(publicKey));
    EXPECT_FALSE(made.isSignedBy(VXPluginFeed::publicKeyOf(makeKey(u"ed25519"_s)).value_or(QByteArray())));
    for (const QByteArray &none : {QByteArray(), QByteArray("short"), QByteArray(33, 'x')})
        EXPECT_FALSE(made.isSignedBy(none));
    const std::function<void(VXPluginFeed &)> changes[] = {
        [](VXPluginFeed &f) { f.identifier += u'x'; }, [](VXPluginFeed &f) { f.version = u"2010.10"_s; },
        [](VXPluginFeed &f) { f.url += u'x'; },        [](VXPluginFeed &f) { ++f.size; },
        [](VXPluginFeed &f) { f.sha256[31] = 'x'; },   [](VXPluginFeed &f) { f.signature[0] = ~f.signature[0]; },
    };
    for (const auto &change : changes) {
        VXPluginFeed other = made;
        change(other);
        EXPECT_FALSE(other.isSignedBy(publicKey)) << other.signedText().toStdString();
    }
}

TEST_F(VXPluginFeedTest, KeysOfOtherKindsAreRefused)
{
    for (const QByteArray &key : {makeKey(u"x25519"_s), QByteArray(), QByteArray("-----BEGIN PRIVATE KEY-----")}) {
        VXPluginFeed made = feed;
        VXError error;
        EXPECT_FALSE(made.sign(key, &error));
        EXPECT_TRUE(error.localizedDescription().contains("no private Ed25519 key"_L1));
        EXPECT_TRUE(made.signature.isEmpty());
    }
}

TEST_F(VXPluginFeedTest, WhatLacksAValueIsNoFeed)
{
    const QVariantMap whole = VXPropertyList::fromData(feed.data()).toMap();
    ASSERT_TRUE(VXPluginFeed::fromData(feed.data()));
    const QVariantMap faults{{u"identifier"_s, u"two\nlines"_s},
                             {u"version"_s, QVariant()},
                             {u"url"_s, u"http://["_s},
                             {u"size"_s, -1},
                             {u"sha256"_s, u"abcd"_s}};
    for (auto fault = faults.cbegin(); fault != faults.cend(); ++fault) {
        QVariantMap map = whole;
        map.remove(fault.key());
        EXPECT_FALSE(VXPluginFeed::fromData(VXPropertyList::toData(map, VXPropertyList::Format::XML)));
        if (!fault->isValid())
            continue;
        map.insert(fault.key(), *fault);
        EXPECT_FALSE(VXPluginFeed::fromData(VXPropertyList::toData(map, VXPropertyList::Format::XML)))
            << fault.key().toStdString();
    }
    VXError error;
    EXPECT_FALSE(VXPluginFeed::fromData("<html>", &error));
    EXPECT_EQ(error.localizedDescription(), u"The update feed cannot be read."_s);
    EXPECT_FALSE(error.localizedRecoverySuggestion().isEmpty());
}

} // namespace
