# Image writer tests arrive with the writer.
