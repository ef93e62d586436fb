#pragma once
// Typing options shared by the program's text editors.
namespace kv::wp {

// Typographic quotes while typing (the text-field editor turns '"' into „ or ”); on from program start.
inline bool TypographicQuotes = true;

} // namespace kv::wp
