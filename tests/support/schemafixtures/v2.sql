-- Version 2: the change marker of card rows and its trigger.
ALTER TABLE tblKivCards ADD COLUMN Row_Version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER IF NOT EXISTS trgKivCardsRowVersion AFTER UPDATE ON tblKivCards FOR EACH ROW WHEN NEW.Row_Version IS OLD.Row_Version BEGIN UPDATE tblKivCards SET Row_Version = OLD.Row_Version + 1 WHERE Kiv_Ref = NEW.Kiv_Ref; END;
