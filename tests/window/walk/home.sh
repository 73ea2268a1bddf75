# Home: the media buttons against mpv.
go_page 1 "In your chatbox"
step home
