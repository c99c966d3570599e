On Error Resume Next
x = 1 / 0
If Err.Number <> 0 Then d = Err.Description & Err.Source
Err.Clear
Err.Raise vbObjectError + 1, "me", "custom"
n = Err.Number
On Error GoTo 0
y = CInt("abc")
