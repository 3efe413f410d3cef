// The game's program.
#include "game/entry.h"

int main(int argc, char** argv)
{
    return game::GameMain(argc, argv);
}
