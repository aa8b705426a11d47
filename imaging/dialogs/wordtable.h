// The texts of the dialog word table: every dialog caption in English and
// 17 other languages, stored as UTF-8. FillWordTable runs once at start-up,
// before any dialog asks for a word.
#pragma once

// Stores the words of every language row from msEnglish to msDanish into
// WordTable, one store per word, rows in ascending order and words 0..145
// within a row. The Polish row has no word 123, so its look-up shows English.
// Rows msSystem and msUser are left as they are.
void FillWordTable();
