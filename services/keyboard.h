// The keyboard buffer and the events of the host: keys waiting in order, key-downs for timed
// pauses, the pending Ctrl+Break, and the end of input or a quit through the host.
#pragma once

#include <optional>

#include "base/host.h"
#include "services/text.h"

namespace services {

// The next waiting key, taken from the buffer: one character, or code 0 and a scan code for a
// key without a character. The empty text when none is waiting (the host may sleep until its
// next event or tick first).
Text PollKey();

namespace keyboard {

// Hands the host's pending events to the buffer and acts on a quit through the host.
void PumpEvents();

// Waits for the next key and takes it. Returns nothing when a break is pending or the input
// has ended, so that the line editor can end the program as a break does.
std::optional<host::Key> WaitForKey();

// Waits for one key press after the end-of-program prompt (a wait like any other: the screen
// is shown and a snapshot taken); a break that is already pending does not count. Never ends
// the program itself.
void WaitForKeyAtEnd();

// Every waiting key is dropped.
void DiscardWaitingKeys();

// Key-downs seen since the last ClearKeyDown (timed pauses).
void ClearKeyDown();
bool KeyDownSeen();

// Ends the program as a quit through the host (QuitProgram) when the host has asked for it,
// with the exit status it gave.
void EndIfQuitRequested();

// Puts a key in the buffer as if typed (tests; the host's events come this way too).
void Type(host::Key key);

// Empties the buffer and forgets every pending event (a new run of the program).
void Reset();

// The host's events go here.
host::EventSink& Sink();

}  // namespace keyboard
}  // namespace services
