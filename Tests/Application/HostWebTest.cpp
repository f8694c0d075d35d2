#include "HostProgram.h"
#include "VXTesting.h"
#include "VXWebServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;
using testing::AllOf, testing::HasSubstr;

namespace {

class HostWebTest : public VXHomeTest
{
protected:
    HostOutcome postForm(const QString &pathAndQuery, const VXWords &options = {})
    {
        return runHost(
            QStringList{u"--home"_s, path(), u"post-form"_s, server.url(pathAndQuery).toString(QUrl::FullyEncoded)} +
            options);
    }

    VXWebServer server;
};

TEST_F(HostWebTest, PostsFieldsAndFilesAndWritesTheAnswer)
{
    const QString file = writeFile(u"x.bin"_s, "\r\n--");
    const HostOutcome outcome =
        postForm(u"/form"_s, {u"--field"_s, u"a=@/etc/hostname"_s, u"--file"_s, "f="_L1 + file});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const QJsonArray fields = outcome.json().toObject()[u"fields"].toArray();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(QByteArray::fromBase64(fields[0][u"data"].toString().toUtf8()), "@/etc/hostname");
    EXPECT_EQ(fields[1][u"filename"].toString(), u"x.bin"_s);
    EXPECT_EQ(QByteArray::fromBase64(fields[1][u"data"].toString().toUtf8()), "\r\n--");

    const QString list = u"<plist version=\"1.0\"><dict><key>a</key><integer>7</integer></dict></plist>"_s;
    EXPECT_EQ(postForm(u"/answer?body="_s + list).json().toObject(), (QJsonObject{{u"a"_s, 7}}));
}

TEST_F(HostWebTest, DownloadsIntoAFile)
{
    const HostOutcome outcome = postForm(u"/answer?body=hello"_s, {u"--download"_s});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    QFile file(QString::fromUtf8(outcome.output.trimmed()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello");
    EXPECT_TRUE(file.remove());
    EXPECT_TRUE(QDir().rmdir(QFileInfo(file).path()));

    const HostOutcome page = postForm(u"/answer?status=404 No&body=page"_s, {u"--download"_s});
    EXPECT_EQ(page.status, 1);
    EXPECT_THAT(page.errors, HasSubstr("404 not found; the file holds what it said"));
    EXPECT_TRUE(QDir(QFileInfo(QString::fromUtf8(page.output.trimmed())).path()).removeRecursively());

    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(postForm(u"/close?header=Content-Disposition: attachment; filename="_s + name, {u"--download"_s}).status,
              1);
    for (const QString &folder : QDir(u"/tmp"_s).entryList(QDir::Dirs))
        EXPECT_FALSE(QFileInfo::exists("/tmp/"_L1 + folder + u'/' + name)) << "half a download is left";
}

TEST_F(HostWebTest, TellsWhatWentWrong)
{
    const HostOutcome missing = postForm(u"/answer?status=404 No"_s);
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.errors,
                AllOf(HasSubstr("Invalid response from server (not found)"), HasSubstr("the server answered 404")));
    EXPECT_THAT(postForm(u"/silent"_s, {u"--timeout"_s, u"0.2"_s}).errors,
                HasSubstr("The server did not answer in time."));
    EXPECT_EQ(postForm(u"/form"_s, {u"--field"_s, u"=x"_s}).status, 2);
    EXPECT_EQ(postForm(u"/form"_s, {u"--timeout"_s, u"soon"_s}).status, 2);
    EXPECT_EQ(runHost({"--home", path(), "post-form", "nonsense"}).status, 2);
    EXPECT_EQ(runHost({"--home", path(), "post-form", "ftp://localhost/x"}).status, 2);
    EXPECT_THAT(postForm(u"/answer?status=302 Found&header=Location: /answer"_s).errors,
                HasSubstr("which was asked for without the form"));
}

TEST_F(HostWebTest, AnInterruptCancels)
{
    for (const char *const signal : {"INT", "TERM", "HUP"}) {
        const HostOutcome outcome = runHostShell(
            u"\"$0\" --home '%1' post-form '%2' --download & until grep -q %4 '%3'; do :; done; kill -%4 $!; wait $!"_s
                .arg(path(), server.url("/silent?"_L1 + QLatin1StringView(signal)).toString(), server.requestsPath(),
                     QLatin1StringView(signal)));
        EXPECT_EQ(outcome.status, 1) << signal;
        EXPECT_THAT(outcome.errors, HasSubstr("the request was cancelled"));
    }
}

// -- The outbox

class HostOutboxTest : public HostWebTest
{
protected:
    HostOutcome vornix(const VXWords &arguments) { return runHost(VXWords{"--home", path()} + arguments); }
    void addTrigger(const QString &pathAndQuery, const VXWords &options = {})
    {
        QStringList arguments{u"triggers"_s,  u"add"_s,
                              u"--event"_s,   u"incoming_call"_s,
                              u"--reactor"_s, u"com.halvern.VNX2.plugin.webpost"_s,
                              u"--option"_s,  "url="_L1 + server.url(pathAndQuery).toString(QUrl::FullyEncoded)};
        for (const QString &option : options)
            arguments << u"--option"_s << option;
        const HostOutcome outcome = vornix(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
    }
    std::string postCall(const QString &from)
    {
        const HostOutcome outcome = vornix({"post", "incoming_call", "--subtype", "ended", "--trace", "--object",
                                            u"{\"from\": \"%1\", \"duration\": 61}"_s.arg(from)});
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        return outcome.output;
    }
    QJsonArray outbox(const VXWords &arguments = "list")
    {
        const QJsonArray list = vornix(VXWords{"--json", "outbox"} + arguments).json().toArray();
        return list;
    }
};

TEST_F(HostOutboxTest, WhatTheServerWasAwayForIsSentOnceItIsBack)
{
    addTrigger(u"/form"_s, {u"fields=caller=from,duration"_s, u"extra=note=@/etc/hostname"_s});
    server.stop();
    postCall(u"Jane"_s);
    EXPECT_THAT(postCall(u"John"_s), HasSubstr(" ms: The form is in the outbox as p2, to be sent.\n"));
    QJsonArray list = outbox();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0][u"state"].toString(), u"queued"_s);
    EXPECT_EQ(list[0][u"attempts"].toInt(), 1);
    EXPECT_EQ(list[0][u"problem"].toString().section(u" ("_s, 0, 0), u"Could not connect to the server."_s);
    EXPECT_EQ(list[1][u"attempts"].toInt(), 0); // behind the first

    server.start();
    list = outbox("retry all");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0][u"state"].toString(), u"sent"_s);
    EXPECT_EQ(list[1][u"state"].toString(), u"sent"_s);
    EXPECT_EQ(server.requests(), (QStringList{u"POST /form"_s, u"POST /form"_s}));
    EXPECT_EQ(vornix("outbox retry p1").status, 1);
    EXPECT_EQ(server.requests().size(), 2);

    EXPECT_EQ(vornix("outbox drop p1").status, 0);
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_EQ(vornix("outbox drop p1").status, 1);
    EXPECT_EQ(vornix("outbox retry").status, 2);
}

TEST_F(HostOutboxTest, TellsWhereToWithoutPasswords)
{
    QUrl url = server.url(u"/form/calls"_s);
    url.setUserInfo(u"jane:sesame"_s);
    const QString shown = url.toDisplayString();
    ASSERT_EQ(vornix({"triggers", "add", "--event", "incoming_call", "--reactor", "webpost", "--option",
                      "url="_L1 + url.toString(QUrl::FullyEncoded)})
                  .status,
              0);
    server.stop();
    postCall(u"Jane"_s);
    const QJsonObject entry = outbox()[0].toObject();
    EXPECT_EQ(entry[u"destination"].toString(), shown);
    EXPECT_EQ(entry[u"payload"][u"url"].toString(), shown);
    for (const VXWords &command : {VXWords{"outbox", "list"},
                                   {"--json", "outbox", "retry", "all"},
                                   {"triggers", "list"},
                                   {"--json", "triggers", "list"},
                                   {"--json", "history"},
                                   {"log"},
                                   {"--json", "status"},
                                   {"post-form", "ftp://jane:sesame@example.org"}}) {
        const HostOutcome outcome = vornix(command);
        EXPECT_FALSE((outcome.output + outcome.errors).contains("sesame")) << command.join(u' ').toStdString();
    }
    EXPECT_TRUE(vornix("outbox list").output.contains(shown.toUtf8())); // not only "calls"
    server.start();
    vornix("outbox retry all");
    EXPECT_EQ(server.requests(), QStringList{u"POST /form/calls"_s});
}

TEST_F(HostOutboxTest, DroppingSendsNothing)
{
    addTrigger(u"/form"_s);
    server.stop();
    for (const QString &from : {u"Jane"_s, u"John"_s, u"Jill"_s})
        postCall(from);
    server.start();
    EXPECT_EQ(vornix("outbox drop p1").status, 0);
    EXPECT_EQ(outbox().size(), 2);
    EXPECT_EQ(vornix("outbox drop all").output, "Dropped 2.\n");
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HostOutboxTest, WhatAKilledProgramWasSendingIsPerhapsSent)
{
    addTrigger(u"/silent"_s);
    runHostShell(u"\"$0\" --home '%1' post incoming_call & until grep -q silent '%2'; do :; done; kill -KILL $!; "
                 "wait $!"_s.arg(path(), server.requestsPath()));
    const QJsonArray list = outbox();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0][u"state"].toString(), u"perhaps sent"_s);
    EXPECT_EQ(list[0][u"problem"].toString(), u"The program ended while it was being sent."_s);
    EXPECT_EQ(server.requests().size(), 1); // not again by itself
    server.stop();
    EXPECT_EQ(outbox("retry p1")[0][u"state"].toString(), u"queued"_s);
}

TEST_F(HostOutboxTest, OptionsSayWhatIsPosted)
{
    const struct
    {
        QStringList options;
        QStringList fields;
    } cases[] = {
        {{}, {u"event=incoming_call"_s, u"subtype=ended"_s, u"duration=61"_s, u"from=Jane"_s}},
        {{u"fields=who=from, duration"_s},
         {u"event=incoming_call"_s, u"subtype=ended"_s, u"who=Jane"_s, u"duration=61"_s}},
        {{u"fields=none"_s}, {u"event=incoming_call"_s, u"subtype=ended"_s}},
        {{u"fields=none"_s, u"extra=[\"a=@/etc/hostname\", \"b={event} of {from}\", \"c=\"]"_s},
         {u"event=incoming_call"_s, u"subtype=ended"_s, u"a=@/etc/hostname"_s, u"b=incoming_call of Jane"_s, u"c="_s}},
    };
    server.stop();
    for (const auto &[options, fields] : cases)
        addTrigger(u"/form"_s, options);
    postCall(u"Jane"_s);
    const QJsonArray list = outbox();
    ASSERT_EQ(list.size(), std::ssize(cases));
    for (qsizetype i = 0; i < list.size(); ++i) {
        QStringList fields;
        for (const QJsonValue &field : list[i][u"payload"][u"fields"].toArray())
            fields.append(field[u"name"].toString() + u'=' + field[u"text"].toString());
        EXPECT_EQ(fields, cases[i].fields);
        EXPECT_EQ(list[i][u"payload"][u"timeout"].toDouble(), 30);
    }
    const std::pair<VXWords, const char *> mistakes[] = {
        {{}, "The option \"url\" is missing: "},
        {"url=ftp://example.org/", "is no URL of the web"},
        {"url=https:///path", "is no URL of the web"},
        {"url=https://example.org timeout=soon", "must be a value of the type number"},
        {"url=https://example.org timeout=0", "must be a number of seconds"},
        {"url=https://example.org extra=text", "is no NAME=TEXT"},
    };
    for (const auto &[options, reason] : mistakes) {
        QStringList arguments{u"triggers"_s, u"add"_s, u"--event"_s, u"x"_s, u"--reactor"_s, u"webpost"_s};
        for (const QString &option : options)
            arguments << u"--option"_s << option;
        const HostOutcome outcome = vornix(arguments);
        EXPECT_NE(outcome.status, 0) << reason;
        EXPECT_THAT(outcome.errors, HasSubstr(reason));
    }
}

TEST_F(HostOutboxTest, AnswersDecideWhatBecomesOfAnEntry)
{
    const struct
    {
        QString path;
        QString state;
    } cases[] = {
        {u"/form"_s, u"sent"_s},
        {u"/answer?status=202 Accepted"_s, u"sent"_s},
        {u"/close"_s, u"sent"_s}, // after a 200
        {u"/answer?status=404 No"_s, u"failed"_s},
        {u"/answer?status=503 Later"_s, u"queued"_s},
        {u"/answer?status=407 Proxy"_s, u"queued"_s},
        {u"/answer?status=504 Late"_s, u"perhaps sent"_s},
        {u"/reset"_s, u"perhaps sent"_s},
        // Redirects without the form: taken, taken whatever then fails, moved without it, led somewhere.
        {u"/answer?status=303 See&header=Location: /answer?status=503"_s, u"sent"_s},
        {u"/answer?status=301 Moved&header=Location: /form"_s, u"failed"_s},
        {u"/answer?status=302 Found&header=Location: /answer"_s, u"sent"_s},
        {u"/answer?status=302 Found&header=Location: /answer?status=503"_s, u"perhaps sent"_s},
        // Redirects that are not followed.
        {u"/loop"_s, u"perhaps sent"_s},
        {u"/loop?status=303 See"_s, u"sent"_s},
        {u"/answer?status=303 See&header=Location: ftp://localhost/x"_s, u"sent"_s},
        {u"/answer?status=302 Found&header=Location: ftp://localhost/x"_s, u"perhaps sent"_s},
        {u"/answer?status=307 Again&header=Location: ftp://localhost/x"_s, u"failed"_s},
        // Answers that do not end.
        {u"/slow"_s, u"sent"_s},
        {u"/hints"_s, u"perhaps sent"_s},
    };
    for (const auto &[path, state] : cases)
        addTrigger(path, {u"timeout=0.2"_s});
    postCall(u"Jane"_s);
    const QJsonArray list = outbox();
    ASSERT_EQ(list.size(), std::ssize(cases));
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i][u"state"].toString(), cases[i].state) << cases[i].path.toStdString();
        EXPECT_EQ(list[i][u"attempts"].toInt(), 1);
    }
}

} // namespace
