#include "product_commands.hpp"

#include "platform/platform_main_window.hpp"
#include "sheet/sheet_commands.hpp"
#include "shell/top_main.hpp"

namespace vorlane {

void addProductCommands(TtopMain &main) {
    // One line per subsystem that answers commands of the bridge.
    addPlatformCommands(main);
    sheet::addSheetCommands(main.dispatcher(), main.window());
}

} // namespace vorlane
