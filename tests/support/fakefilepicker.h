#pragma once

#include "core/platform/filepicker.h"

#include <QList>

// A file picker that answers with the path a test gave it (none: the user cancelled) and
// remembers what it was asked.
class FakeFilePicker : public FilePicker {
public:
    struct SaveRequest {
        QString title;
        QString suggestedName;
    };

    QCoro::Task<std::optional<QString>> pickFile(FileFilter filter) override
    {
        m_filters.append(filter);
        co_return m_answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override
    {
        m_saves.append({ title, suggestedName });
        co_return m_answer;
    }

    void answer(std::optional<QString> path) { m_answer = std::move(path); }
    const QList<FileFilter>& filters() const { return m_filters; }
    const QList<SaveRequest>& saves() const { return m_saves; }

private:
    std::optional<QString> m_answer;
    QList<FileFilter> m_filters;
    QList<SaveRequest> m_saves;
};
