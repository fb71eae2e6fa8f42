#pragma once

#include "app/common/livelistmodel.h"

#include <QString>

// One row of the chat's pickers (personas, system prompts, lorebooks, active lore entries):
// each picker fills the fields it shows. Keyed by `id`; the rows standing for "the default" and
// "none" have id 0.
struct PickerRow {
    qint64 id = 0;
    QString name;
    QString description;
    // A prompt's kind, as a label and an icon-font name.
    QString typeLabel;
    QString icon;
    bool isDefault = false;
    // The chat's current choice; for a lorebook, linked to the chat.
    bool selected = false;
    // An active lore entry's book and how long it stays.
    qint64 lorebookId = 0;
    QString lorebookName;
    bool isConstant = false;
    qint64 remainingTtl = 0;

    bool operator==(const PickerRow&) const = default;
};

// The list of one picker, with the row's fields as roles of the same names.
class PickerListModel : public LiveListModel<PickerRow> {
public:
    explicit PickerListModel(QObject* parent = nullptr)
        : LiveListModel<PickerRow>(
            {
                { "id", [](const PickerRow& r) { return r.id; } },
                { "name", [](const PickerRow& r) { return r.name; } },
                { "description", [](const PickerRow& r) { return r.description; } },
                { "typeLabel", [](const PickerRow& r) { return r.typeLabel; } },
                { "icon", [](const PickerRow& r) { return r.icon; } },
                { "isDefault", [](const PickerRow& r) { return r.isDefault; } },
                { "selected", [](const PickerRow& r) { return r.selected; } },
                { "lorebookId", [](const PickerRow& r) { return r.lorebookId; } },
                { "lorebookName", [](const PickerRow& r) { return r.lorebookName; } },
                { "isConstant", [](const PickerRow& r) { return r.isConstant; } },
                { "remainingTtl", [](const PickerRow& r) { return r.remainingTtl; } },
            },
            [](const PickerRow& r) { return r.id; }, parent)
    {
    }
};
