// A keyring locked under the app, on the real secret store: a key that cannot be read is a
// failure to show, never an empty key that the next save would store over the real one. Runs
// on a keyring of its own (tests/support/private-keyring.sh), as it locks and unlocks it.
#include "../../domain/enginefixture.h"
#include "app/keychainsecurestorage.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/apipresetsnotifier.h"
#include "app/settings/apisettingsmodel.h"
#include "core/errors/securestorageexception.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>

using BlockingWait::wait;

// A secret as the Secret Service carries it: its session, parameters, value and content type.
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
Q_DECLARE_METATYPE(ServiceSecret)

QDBusArgument& operator<<(QDBusArgument& argument, const ServiceSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

const QString service = QStringLiteral("LoomwellLockedTest");
const QString activeKey = QStringLiteral("sk-active-3f9b21");
const QString savedKey = QStringLiteral("sk-saved-77c0d4");

QDBusInterface secretService()
{
    return QDBusInterface(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
}

bool defaultKeyringLocked()
{
    QDBusInterface keyring(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.Secret.Collection"), QDBusConnection::sessionBus());
    return keyring.property("Locked").toBool();
}

// As the screen locker or the keyring's own time-out does; nothing prompts.
void lockKeyring()
{
    QDBusInterface secrets = secretService();
    const QDBusReply<QDBusObjectPath> keyring
        = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    QVERIFY2(keyring.isValid(), qPrintable(keyring.error().message()));
    const QDBusMessage locked = secrets.call(
        QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath> { keyring.value() }));
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));
    QVERIFY(defaultKeyringLocked());
}

// The user types the keyring's password into its unlock prompt, through the daemon's own
// call for that (a prompt needs a display).
void unlockKeyring()
{
    QDBusInterface secrets = secretService();
    const QDBusMessage session = secrets.call(QStringLiteral("OpenSession"),
        QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())));
    QVERIFY2(session.type() == QDBusMessage::ReplyMessage, qPrintable(session.errorMessage()));
    const ServiceSecret password { session.arguments().at(1).value<QDBusObjectPath>(), {},
        qgetenv("LOOMWELL_KEYRING_PASSWORD"), QStringLiteral("text/plain") };
    const QDBusReply<QDBusObjectPath> keyring
        = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    QDBusInterface daemon(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QDBusConnection::sessionBus());
    const QDBusMessage unlocked = daemon.call(QStringLiteral("UnlockWithMasterPassword"),
        QVariant::fromValue(keyring.value()), QVariant::fromValue(password));
    QVERIFY2(unlocked.type() == QDBusMessage::ReplyMessage, qPrintable(unlocked.errorMessage()));
    QVERIFY(!defaultKeyringLocked());
}

AppContext::Platform keychainPlatform()
{
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<KeychainSecureStorage>(service);
    return platform;
}

} // namespace

class TestLockedKeyring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aLockedKeyIsAFailedReadNeverAnEmptyKey();
    void aLockedConfigurationKeyLeavesTheFormAsItWas();
};

void TestLockedKeyring::initTestCase()
{
    qDBusRegisterMetaType<ServiceSecret>();
}

void TestLockedKeyring::init()
{
    if (qEnvironmentVariableIsEmpty("LOOMWELL_KEYRING_PASSWORD"))
        QSKIP("Needs a keyring of its own: run through tests/support/private-keyring.sh");
    KeychainSecureStorage storage(service);
    wait(storage.write(ApiKeyNotifier::storageKey(), activeKey));
}

void TestLockedKeyring::cleanup()
{
    if (!qEnvironmentVariableIsEmpty("LOOMWELL_KEYRING_PASSWORD") && defaultKeyringLocked())
        unlockKeyring();
}

void TestLockedKeyring::aLockedKeyIsAFailedReadNeverAnEmptyKey()
{
    lockKeyring();
    KeychainSecureStorage storage(service);
    QVERIFY_THROWS_EXCEPTION(
        SecureStorageException, wait(storage.read(ApiKeyNotifier::storageKey())));
    // An entry that was never written is still no entry, locked keyring or not.
    QCOMPARE(wait(storage.read(QStringLiteral("never_written"))), std::nullopt);

    // The screen says it could not load, and leaving it stores nothing.
    EngineStore store(keychainPlatform());
    ApiSettingsModel model(&store.app());
    QTRY_COMPARE(model.status(), ScreenModel::Status::Error);
    QVERIFY(!model.populated());
    QCOMPARE(model.apiKey(), QString());
    QSignalSpy left(&model, &ApiSettingsModel::readyToLeave);
    model.saveAndLeave();
    QTRY_COMPARE(left.size(), 1);

    // Once the keyring is open again, Retry fills the form with the key as it was.
    unlockKeyring();
    QCOMPARE(wait(storage.read(ApiKeyNotifier::storageKey())), std::optional(activeKey));
    model.reload();
    QTRY_VERIFY(model.populated());
    QCOMPARE(model.apiKey(), activeKey);
}

void TestLockedKeyring::aLockedConfigurationKeyLeavesTheFormAsItWas()
{
    EngineStore store(keychainPlatform());
    ApiSettingsModel model(&store.app());
    QTRY_VERIFY(model.populated());
    wait(store.app().apiPresetsNotifier().savePreset(savedKey,
        QStringLiteral("https://saved.example/v1"), QStringLiteral("saved-model"),
        QStringLiteral("Saved")));
    const QString id = store.app().apiPresetsNotifier().state().at(0).id;
    QSignalSpy notices(&model, &ScreenModel::notice);

    lockKeyring();
    model.applyConfiguration(id);
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
    QCOMPARE(model.apiKey(), activeKey);
    QCOMPARE(model.model(), QString());

    unlockKeyring();
    QSignalSpy left(&model, &ApiSettingsModel::readyToLeave);
    model.saveAndLeave();
    QTRY_COMPARE(left.size(), 1);
    KeychainSecureStorage storage(service);
    QCOMPARE(wait(storage.read(ApiKeyNotifier::storageKey())), std::optional(activeKey));
}

QTEST_GUILESS_MAIN(TestLockedKeyring)
#include "tst_lockedkeyring.moc"
