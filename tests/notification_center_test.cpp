/*
 * Exercises NotificationCenter through its public calls: observers are registered, a notification
 * is posted, and the labels gathered in calls show who ran and in what order. Posts made on the
 * test's own thread are checked straight after the call, so those tests depend on synchronous
 * delivery. A post from another thread is queued, and its test has to run the event loop before
 * the handler is reached. The last test stands apart from the centre and pins down the text that
 * describeUserInfo produces.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/NotificationCenter.h"

using platform::describeUserInfo;
using platform::Notification;
using platform::NotificationCenter;

namespace {

const QString ping = QStringLiteral("Ping");
const QString pong = QStringLiteral("Pong");

// A fresh centre for each test; the default one is a process-wide object.
class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center;
    QObject observer;
    std::vector<QString> calls;

    // The handler holds its own copy of the label, so it stays usable after the caller's temporary
    // string is gone.
    std::function<void(const Notification&)> record(const QString& label) {
        return [this, label](const Notification&) { calls.push_back(label); };
    }
};

TEST_F(NotificationCenterTest, DeliversByNameInRegistrationOrder) {
    center.addObserver(&observer, record(QStringLiteral("first")), ping);
    center.addObserver(&observer, record(QStringLiteral("other name")), pong);
    center.addObserver(&observer, record(QStringLiteral("second")), ping);
    center.postNotificationName(ping);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(NotificationCenterTest, HandsOverTheNotification) {
    QObject sender;
    std::optional<Notification> received;
    center.addObserver(
        &observer, [&](const Notification& n) { received = n; }, ping);
    center.postNotificationName(ping, &sender, QVariantMap{{QStringLiteral("key"), 7}});
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->name, ping);
    EXPECT_EQ(received->object, &sender);
    ASSERT_TRUE(received->userInfo.has_value());
    EXPECT_EQ(received->userInfo->value(QStringLiteral("key")).toInt(), 7);
}

TEST_F(NotificationCenterTest, FiltersBySenderWhenAsked) {
    QObject sender;
    QObject otherSender;
    center.addObserver(&observer, record(QStringLiteral("any")), ping);
    center.addObserver(&observer, record(QStringLiteral("sender only")), ping, &sender);
    // Three posts give four calls: otherSender reaches just the unfiltered observer, sender
    // reaches both in registration order, and a post with no sender again reaches just the
    // unfiltered one.
    center.postNotificationName(ping, &otherSender);
    center.postNotificationName(ping, &sender);
    center.postNotificationName(ping);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("any"), QStringLiteral("any"),
                                           QStringLiteral("sender only"), QStringLiteral("any")}));
}

TEST_F(NotificationCenterTest, NeverCallsARemovedOrDestroyedObserver) {
    auto doomed = std::make_unique<QObject>();
    QObject removed;
    center.addObserver(doomed.get(), record(QStringLiteral("doomed")), ping);
    center.addObserver(&removed, record(QStringLiteral("removed")), ping);
    center.addObserver(&observer, record(QStringLiteral("kept")), ping);
    // The destroyed observer gets no removeObserver call, so the centre has to notice its end by
    // itself.
    doomed.reset();
    center.removeObserver(&removed);
    center.postNotificationName(ping);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("kept")}));
}

TEST_F(NotificationCenterTest, SurvivesObserversChangingDuringAPost) {
    auto later = std::make_unique<QObject>();
    QObject added;
    // The first handler destroys a later observer, removes itself and adds a new one.
    center.addObserver(
        &observer,
        [&](const Notification&) {
            calls.push_back(QStringLiteral("first"));
            later.reset();
            center.removeObserver(&observer);
            center.addObserver(&added, record(QStringLiteral("added")), ping);
            // A hundred more registrations while the post is still running put the centre's own
            // storage to the test; they use pong, so calls stays unaffected.
            for (int i = 0; i < 100; ++i)
                center.addObserver(
                    &added, [](const Notification&) {}, pong);
        },
        ping);
    center.addObserver(later.get(), record(QStringLiteral("later")), ping);
    center.postNotificationName(ping);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first")}));

    // The first post left only added registered for ping, and that observer had to wait for this
    // second post to be called.
    center.postNotificationName(ping);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("added")}));
}

TEST_F(NotificationCenterTest, APostFromAnotherThreadIsDeliveredOnTheMainThread) {
    QThread* deliveredOn = nullptr;
    QObject done;
    QSignalSpy finished(&done, &QObject::objectNameChanged);
    center.addObserver(
        &observer,
        [&](const Notification&) {
            deliveredOn = QThread::currentThread();
            // Set after deliveredOn, because this signal is what ends the wait below.
            done.setObjectName(QStringLiteral("delivered"));
        },
        ping);

    std::unique_ptr<QThread> poster(QThread::create([this] { center.postNotificationName(ping); }));
    poster->start();
    // Waiting on the thread runs no events here, so the queued delivery cannot slip in before the
    // nullptr check.
    ASSERT_TRUE(poster->wait(5000));
    EXPECT_EQ(deliveredOn, nullptr);  // queued, not delivered on the poster's thread
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(DescribeUserInfo, RendersOneLine) {
    EXPECT_EQ(describeUserInfo(std::nullopt), QStringLiteral("(null)"));
    EXPECT_EQ(describeUserInfo(QVariantMap{}), QStringLiteral("{}"));
    // The float must come out in its short form, not as the widened double 0.5699999928.
    EXPECT_EQ(describeUserInfo(QVariantMap{{QStringLiteral("batteryLevel"), 0.57f}}),
              QStringLiteral("{batteryLevel = \"0.57\";}"));
    // QVariantMap keeps its keys sorted, so a comes before b although it was inserted second.
    EXPECT_EQ(describeUserInfo(QVariantMap{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}}),
              QStringLiteral("{a = \"1\"; b = \"2\";}"));
    EXPECT_EQ(describeUserInfo(
                  QVariantMap{{QStringLiteral("text"), QStringLiteral("two\nlines \"quoted\"")}}),
              QStringLiteral("{text = \"two\\nlines \\\"quoted\\\"\";}"));
}

}  // namespace
