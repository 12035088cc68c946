// A compile error after a block comment that spans lines: the comment's line break counts a
// line but, as 3.0 counts, does not start the columns again (column 74 here, not 35).
print("never printed\n"); /* a comment
over two lines */ local x = (1 + ;
