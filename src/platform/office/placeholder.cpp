// Replaced when the office backend arrives.
