#pragma once

#include "core/platform/documentsdirectory.h"

// The desktop's documents folder (XDG_DOCUMENTS_DIR on Linux, ~/Documents otherwise).
class StandardDocumentsDirectory : public DocumentsDirectory {
public:
    QString path() const override;
};
