# Office export tests arrive with the export.
