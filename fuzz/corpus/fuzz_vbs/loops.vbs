For i = 10 To 1 Step -2
  s = s & i
  If i = 4 Then Exit For
Next
For Each v In Split("a b c")
  t = t & UCase(v)
Next
Do While n < 3
  n = n + 1
Loop
Do
  n = n - 1
Loop Until n <= 0
Do Until n = 2 : n = n + 1 : Loop
Do : n = n + 1 : If n > 5 Then Exit Do
Loop While True
While m < 4
  m = m + 1
Wend
Do
Loop
