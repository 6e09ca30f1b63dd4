#pragma once
// What the program remembers between runs (the port, the last folder): one file,
// ~/.config/Veltrano/veltrano.conf. Its names are set once at the start, then a plain QSettings
// opens it anywhere.
namespace ui {

void SetUpSettings();

}  // namespace ui
