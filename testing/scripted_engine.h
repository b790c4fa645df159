// A stand-in speech engine for tests, built as a library that the program loads by name like the
// real one. Tests script its answers through the control functions below, which they reach in the
// same loaded library (dlopen of the same path gives the same instance), and read back the calls
// it received.
#pragma once

extern "C" {
// Forgets every script and the call log: every call then succeeds and a session delivers no
// audio before status 2.
void ScriptedEngine_Reset();
// The answers of QTTSInit, QTTSTextPut, QTTSSessionEnd and QTTSFini.
void ScriptedEngine_SetResults(int init, int text_put, int session_end, int fini);
// Session begins return no id (null) from now on when `fail` is non-zero, else fresh ids.
void ScriptedEngine_FailSessionBegin(int fail);
// Queues a piece for QTTSAudioGet: `length` bytes (a null `data` with a length gives a null
// pointer with that length) and the status that comes with it.
void ScriptedEngine_AddPiece(const void* data, int length, int status);
// After the queued pieces, either status 2 with no data (0) or, forever, status 1 with no data.
void ScriptedEngine_SetNeverEnds(int never_ends);
// The calls received so far, one per line: name(arguments).
const char* ScriptedEngine_Log();
// The bytes of the last text put, and their count.
const char* ScriptedEngine_LastText(int* length);
}
