#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class AppContext;

// The syntax colour card: whether colouring is on, and the colour index of each category under
// the active theme (0, the theme's text colour, for a category never chosen). Changes show at
// once and are stored per theme.
class SyntaxColorSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // Category name ("dialogue", "action", "boldEmphasis", "plain") to colour index.
    Q_PROPERTY(QVariantMap indexes READ indexes NOTIFY changed)

public:
    explicit SyntaxColorSettingsModel(AppContext* context, QObject* parent = nullptr);

    bool enabled() const;
    QVariantMap indexes() const;

    Q_INVOKABLE void toggle();
    // Chooses the colour of a category under the active theme.
    Q_INVOKABLE void setColorIndex(const QString& category, int index);

signals:
    void changed();
    // A change could not be stored; it shows for this run only.
    void writeFailed(const QString& text);

private:
    QCoro::Task<void> run(QCoro::Task<void> task);

    QPointer<AppContext> m_context;
};
