// The program entry of the game: "--version" answers without starting
// anything; otherwise the game's folder becomes the current folder, the
// application starts, and either the caches are written ("--create-dumps":
// all of them, "--dump-textures": the texture cache) or the game runs from
// its loading window until the window closes. Options are whole arguments.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace game
{
class CApp;
class CLoadWindow;

// The exit code: 0, or 1 when there is no "game.xml" (a box says where it
// was looked for), the application did not start (but for giving way to a
// copy of the game that runs already) or a maintenance run could not write
// a cache.
int GameMain(int argc, char** argv);

// The parts of GameMain, for the tests.
bool HasOption(const std::vector<std::string>& arguments, const char* option);
// Writes "version.txt" into the current folder and shows the text.
void AnswerVersion();
std::wstring VersionText();
// The folder of the running program, when it holds the game's "game.xml",
// becomes the current folder; true when it did.
bool EnterProgramFolder();
// "game.xml" is there, loose or in the pack of the current folder; else an
// error box says where it was looked for.
bool FindGameSettings();
// The loading window, loaded from the "window" of id "loading" with the
// templates "GUITemplates", made the main window.
boost::intrusive_ptr<CLoadWindow> OpenLoadingWindow(CApp& app);
// From the application's construction to its destruction.
int RunGame(const std::vector<std::string>& arguments);
} // namespace game
