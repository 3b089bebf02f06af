#pragma once

namespace vorlane {

class TtopMain;

// Gives the main window the handlers of every subsystem's commands.
void addProductCommands(TtopMain &main);

} // namespace vorlane
