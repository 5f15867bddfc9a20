-- Version 3: the word index, built whole, with triggers that read a card's
-- text back through qryFindit and watch every column but the position.
CREATE VIRTUAL TABLE ftsFindText USING fts5(Alltext, content='qryFindit', content_rowid='Kiv_Ref', tokenize='trigram', detail='none');
CREATE TABLE ftsFindTextSource (Source_Id INTEGER PRIMARY KEY, View_Sql TEXT);
INSERT INTO ftsFindTextSource (Source_Id, View_Sql) SELECT 1, sql FROM sqlite_master WHERE type = 'view' AND name = 'qryFindit';
INSERT INTO ftsFindText (ftsFindText) VALUES ('rebuild');
CREATE TRIGGER trgFindTextInsert AFTER INSERT ON tblKivCards BEGIN INSERT INTO ftsFindText (rowid, Alltext) SELECT Kiv_Ref, Alltext FROM qryFindit WHERE Kiv_Ref = NEW.Kiv_Ref; END;
CREATE TRIGGER trgFindTextBeforeUpdate BEFORE UPDATE OF Kiv_Ref, Owning_Panel, Kiv_Start, Kiv_End, Start_Time, End_Time, Kiv3, Kiv4, Kiv5, Kiv6, Kiv7, Kiv8, Kiv9, Kiv10, Kiv11, Kiv12, Kiv13, Kiv14, Kiv15, Kiv16, Kiv17, Kiv18, Kiv19, Kiv20, Kiv_memo, Colour, Completed, Completed_Date, Removed, Removed_Date, Removed_by, Removed_Reason, Created_date, Card_Date, User_Id ON tblKivCards BEGIN DELETE FROM ftsFindText WHERE rowid = OLD.Kiv_Ref; END;
CREATE TRIGGER trgFindTextAfterUpdate AFTER UPDATE OF Kiv_Ref, Owning_Panel, Kiv_Start, Kiv_End, Start_Time, End_Time, Kiv3, Kiv4, Kiv5, Kiv6, Kiv7, Kiv8, Kiv9, Kiv10, Kiv11, Kiv12, Kiv13, Kiv14, Kiv15, Kiv16, Kiv17, Kiv18, Kiv19, Kiv20, Kiv_memo, Colour, Completed, Completed_Date, Removed, Removed_Date, Removed_by, Removed_Reason, Created_date, Card_Date, User_Id ON tblKivCards BEGIN INSERT INTO ftsFindText (rowid, Alltext) SELECT Kiv_Ref, Alltext FROM qryFindit WHERE Kiv_Ref = NEW.Kiv_Ref; END;
CREATE TRIGGER trgFindTextDelete BEFORE DELETE ON tblKivCards BEGIN DELETE FROM ftsFindText WHERE rowid = OLD.Kiv_Ref; END;
