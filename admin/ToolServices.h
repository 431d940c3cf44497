#pragma once

// Plugs the database tools of the tool tab into the main window: "CompactDatabase",
// "RefreshTableKeys", "RefreshNameCodes" and "SetPcClock", each answering the text to show.
void RegisterToolServices();
