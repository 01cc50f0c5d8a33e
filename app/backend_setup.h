// The backend the settings ask for, as the def of the engine's backend module.
#pragma once

#include "engine/platform/settings.h"
#include "engine/services/backend_def.h"

engine::BackendDef BackendDefFromSettings(const engine::Settings& settings);
