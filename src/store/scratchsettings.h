#pragma once

#include "store/settingsstore.h"

#include <QTemporaryDir>

#include <memory>

// A private settings file for one run: a copy of the given settings file (or
// an empty one). The run reads the user's options from it, and what the
// board code writes there (the slot calculation's reload request) never
// reaches the user's own file.
class ScratchSettings {
public:
    explicit ScratchSettings(const QString &copyOf = {});

    SettingsStore &store() { return *m_store; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};
