#include "engine/system/Log.h"

int main() {
    engine::log::Info("hextanks starting");
    return 0;
}
