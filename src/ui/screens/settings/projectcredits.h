#pragma once

#include "core/constants/projectlinks.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The credits and support links of the build, for QML.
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

public:
    using QObject::QObject;

    static QString creatorName() { return QString::fromUtf8(ProjectLinks::creatorName); }
    static QString communityManagerName()
    {
        return QString::fromUtf8(ProjectLinks::communityManagerName);
    }
    static QString harborLampAuthorName()
    {
        return QString::fromUtf8(ProjectLinks::harborLampAuthorName);
    }
    static QString harborLampAuthorUrl()
    {
        return QString::fromUtf8(ProjectLinks::harborLampAuthorUrl);
    }
    static QString paprikaAuthorName()
    {
        return QString::fromUtf8(ProjectLinks::paprikaAuthorName);
    }
    static QString paprikaAuthorUrl() { return QString::fromUtf8(ProjectLinks::paprikaAuthorUrl); }
    static QString communityUrl() { return QString::fromUtf8(ProjectLinks::communityUrl); }
    static QString donationUrl() { return QString::fromUtf8(ProjectLinks::donationUrl); }
};
