/*
 * Gives QML read-only access to the names and links held as constants in ProjectLinks. The class
 * has no create() function, so the QML engine default-constructs the singleton itself and owns it.
 * The getters are static and hold no state; each call converts its constant to a new QString. As
 * the properties are CONSTANT and have no change signal, a binding reads them once and would not
 * notice a value that changed at run time.
 */
#pragma once

#include "core/constants/projectlinks.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The credits, support and card-source links of the build, for QML.
class ProjectCredits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString creatorName READ creatorName CONSTANT)
    Q_PROPERTY(QString communityManagerName READ communityManagerName CONSTANT)
    Q_PROPERTY(QString harborLampAuthorName READ harborLampAuthorName CONSTANT)
    Q_PROPERTY(QString harborLampAuthorUrl READ harborLampAuthorUrl CONSTANT)
    Q_PROPERTY(QString paprikaAuthorName READ paprikaAuthorName CONSTANT)
    Q_PROPERTY(QString paprikaAuthorUrl READ paprikaAuthorUrl CONSTANT)
    Q_PROPERTY(QString communityUrl READ communityUrl CONSTANT)
    Q_PROPERTY(QString donationUrl READ donationUrl CONSTANT)
    Q_PROPERTY(QString cardCollectionTitle READ cardCollectionTitle CONSTANT)
    Q_PROPERTY(QString cardCollectionUrl READ cardCollectionUrl CONSTANT)
    Q_PROPERTY(QString cardSiteName READ cardSiteName CONSTANT)
    Q_PROPERTY(QString cardSiteUrl READ cardSiteUrl CONSTANT)

public:
    using QObject::QObject;

    // Decoding as UTF-8 keeps accented letters whole: "é" is stored as two bytes, which a Latin-1
    // conversion would turn into two characters.
    static QString creatorName() { return QString::fromUtf8(ProjectLinks::creatorName); }
    static QString communityManagerName()
    {
        return QString::fromUtf8(ProjectLinks::communityManagerName);
    }
    static QString harborLampAuthorName()
    {
        return QString::fromUtf8(ProjectLinks::harborLampAuthorName);
    }
    // Returned as plain text, not as a QUrl, so nothing here checks that the link is well formed.
    static QString harborLampAuthorUrl()
    {
        return QString::fromUtf8(ProjectLinks::harborLampAuthorUrl);
    }
    static QString paprikaAuthorName()
    {
        return QString::fromUtf8(ProjectLinks::paprikaAuthorName);
    }
    static QString paprikaAuthorUrl() { return QString::fromUtf8(ProjectLinks::paprikaAuthorUrl); }
    // An empty constant comes through as an empty string, which QML treats as false in a
    // condition.
    static QString communityUrl() { return QString::fromUtf8(ProjectLinks::communityUrl); }
    static QString donationUrl() { return QString::fromUtf8(ProjectLinks::donationUrl); }
    static QString cardCollectionTitle()
    {
        return QString::fromUtf8(ProjectLinks::cardCollectionTitle);
    }
    static QString cardCollectionUrl()
    {
        return QString::fromUtf8(ProjectLinks::cardCollectionUrl);
    }
    static QString cardSiteName() { return QString::fromUtf8(ProjectLinks::cardSiteName); }
    // A new link needs both a getter and a Q_PROPERTY line naming it; the getter alone is not
    // visible to QML.
    static QString cardSiteUrl() { return QString::fromUtf8(ProjectLinks::cardSiteUrl); }
};
