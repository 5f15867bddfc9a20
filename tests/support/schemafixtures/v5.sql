-- Version 5: the card lock's sign of life.
ALTER TABLE tblUsers ADD COLUMN lockstamp TEXT;
