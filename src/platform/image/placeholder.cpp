// Replaced when the image stand-ins arrive.
