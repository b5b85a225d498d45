// The steps that the test station and the board information dialog take
// alike: the sign-in state in the status label, progress texts, signing in,
// reading the board chain into the boards grid, the board picture, building
// a board's test programme, the download labels and " Download Now".
#pragma once

#include "records/epm_records.h"

#include <QString>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace ostrel {

class IClient;
class TBandedTreeGrid;
class TOstrel;
class TPictureBox;
class TProductionTestsFrame;

// Whether the host's portal connection reports a signed-in operator, and his
// name; not signed in when there is no host or no portal connection.
struct TSignInState {
    bool SignedIn = false;
    std::string User;
};
TSignInState SignInState(IClient* client);

// "Signed in as " and the user name in green, or "Not signed in" in grey.
// True when signed in.
bool ShowSignInState(IClient* client, QLabel& status);

// Writes a progress text into the status label and paints it at once.
void ShowProgress(QLabel& status, const QString& text);

// Lays out and paints what waits to be, and nothing else.
void PaintPending();

// When nobody is signed in and the host has a portal connection, shows
// "Signing In...", asks the host to sign in and calls refresh afterwards.
// True when signed in in the end.
bool SignInIfNeeded(IClient* client, QLabel& status, const std::function<void()>& refresh);

// Reads the host's board chain ("Reading from Quendle..."); when that found
// boards, fills the boards grid with them and, when the server could be
// asked, merges its records of them into it ("Retrieving Board Details from
// Server..."). False when the chain gave no boards.
bool ReadScannedBoards(TOstrel& controller, TBandedTreeGrid& boards, QLabel& status);

// Loads the picture of the named record into the picture box. A name
// without a picture file, a file that is gone and a file that is no picture
// clear it.
void ShowPicture(TOstrel& controller, const WideString& name, TPictureBox& picture);

// Builds the test programme of the kind (or, without one, of the board's
// kind as the controller finds it) for the board (or none) into the tests
// grid. When built, the summary label takes the testing status text and
// colour. The tests grid takes the keyboard focus in either case.
void BuildProgramme(TOstrel& controller, TProductionTestsFrame& tests, IEPM_BoardKind* kind,
                    IEPM_Board* board, QLabel& summary);

// Names the focused element's files and their devices in the download
// labels and enables " Download Now" when a file can go to a present device.
// The labels are expected cleared and the button disabled; without a focused
// element they stay so.
void ShowDownloadFiles(TOstrel& controller, TProductionTestsFrame& tests, QLabel& hard,
                       QLabel& soft, QPushButton& download);

// Downloads the focused element's programming files onto the board
// ("Loading Programming Files..."); nothing without a focused element.
void DownloadFocusedElement(TOstrel& controller, TProductionTestsFrame& tests, QLabel& status);

} // namespace ostrel
